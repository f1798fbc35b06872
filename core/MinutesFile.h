#pragma once

#include "MinutesLayout.h"

#include <QString>

namespace quillery {

// What a save did with the day's file that was there before.
struct MinutesSaveResult {
    // The copy of the old file kept beside the new one, under the name it
    // was written with (the file's path + ".bak", ".2.bak", ...); empty when
    // none was needed.
    QString backup;
    // The old file's readers' comments could not be told apart from its
    // minutes: the new file holds none of them, `backup` holds them all.
    bool commentsNotCarried = false;
};

// Writes the text `minutes` (formatMinutesText) to `path` so that no reader
// ever finds a partial file. A new file is UTF-8. When a file is already
// there, it is locked against the viewer while it is read and replaced:
// - its readers' comments (commentsOf) are carried over byte for byte to the
//   end of the new file, which takes the old file's encoding for that;
// - a file whose comments are not known, or a Windows-1252 file whose
//   comments would change their bytes because the new minutes hold
//   characters that Windows-1252 lacks or the whole would read as UTF-8
//   (the new file is UTF-8 then, the comments converted with their zero
//   bytes kept), is also kept whole beside it as `path` + ".bak" (or
//   ".2.bak" and so on, never replacing an earlier copy);
// - in a folder that takes no new file, the file is rewritten in place under
//   its lock, and holds its old bytes again should that fail.
// A symbolic link at `path` stays a link: the file it leads to is locked,
// replaced and kept beside where it lies (linkedFilePath), and a link that
// leads nowhere gives "File not found" with nothing written.
// After any failure the folder holds what it held before: the old file
// untouched, no temporary file, no new backup. Throws UserError with the file
// error messages; a path the platform cannot name gives "Invalid filename"
// before anything is touched.
MinutesSaveResult saveMinutes(const QString& path, const QString& minutes);

// saveMinutes(path, formatMinutesText(minutes)), with the same file, backups,
// result and errors; the text is put together and encoded as it is written
// (formatMinutesInPieces), so a long meeting is not held in memory a second
// time.
MinutesSaveResult saveMinutes(const QString& path, const MinutesContent& minutes);

} // namespace quillery
