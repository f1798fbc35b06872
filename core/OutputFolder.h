#pragma once

#include <QDate>
#include <QString>

namespace quillery {

// The output folder as "..." stores it in SaveDir: `folder` followed by the
// platform's separator, or `folder` alone when it already ends with one (the
// root "/"), so that a minutes file name can follow directly.
[[nodiscard]] QString saveDirFor(const QString& folder);

// The minutes file that a run started on `date` writes for the setting
// `saveDir`: SaveDir directly followed by the date as "mmddyy" and ".mnt",
// no separator added, so that a SaveDir without its own makes a file beside
// the folder ("/srv/notes" gives "/srv/notes031202.mnt"). A relative SaveDir
// ("minutes/", or empty) counts from `programFolder`, where the settings file
// lies, whatever folder the program was started from. A foreign SaveDir
// (isForeignPath, "C:\Minutes\") stays as it stands, so that the Options page
// shows what is stored; checkMinutesPath() refuses the file.
[[nodiscard]] QString minutesPathFromSaveDir(const QString& saveDir, const QString& programFolder,
                                             QDate date);

// Refuses a minutes file whose path names no file of this system, before
// "Quit/Save" does anything else (mails, creates, empties): throws UserError
// "Invalid filename" for a foreign path or one too long for the platform.
// What the write tells (a folder that does not exist or may not be written,
// a full disk) passes.
void checkMinutesPath(const QString& path);

// The file name part of `path`: its text after the last separator (on
// Windows also after the last colon); all of `path` when it has neither.
// For a start-up SaveDir without its separator ("/srv/notes" gives the
// minutes path "/srv/notes031202.mnt") this is "notes031202.mnt". A foreign
// path is cut after the last separator or colon of its own system
// ("D:\Notes031202.mnt" gives "Notes031202.mnt").
[[nodiscard]] QString fileNamePart(const QString& path);

} // namespace quillery
