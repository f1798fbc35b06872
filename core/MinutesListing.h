#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillery {

// The first item of the viewer's chooser, which stands for today's file.
inline const QString TodayItem = QStringLiteral("Today");

// The names (without folder) of every entry of `folder` whose name matches
// "*.mnt" in any letter case: files, hidden files, links and folders alike,
// in the order in which the platform's directory listing yields them, not
// sorted. A name that is not valid UTF-8 is kept as FileNames.h says, so
// that it opens; displayFileName() shows it. Empty when the folder holds
// none or cannot be listed.
[[nodiscard]] QStringList listMinutesFiles(const QString& folder);

// The chooser's list: TodayItem, then listMinutesFiles(folder) sorted as a
// Windows folder lists them (see sortAsWindowsListing), so that a reader
// finds a day's file by eye among many.
[[nodiscard]] QStringList chooserList(const QString& folder);

// Sorts `names` (file names as listMinutesFiles gives them) in the order of
// a Windows folder listing: by name as the user reads it (displayFileName),
// each character compared by its capital letter, as NTFS compares names.
// Names that differ in case alone, or that read alike, follow one another
// in the order of their characters, so the order is the same on every run.
void sortAsWindowsListing(QStringList& names);

// The path of the minutes file for `date` in `folder` (which ends with a
// separator): the folder, the date as "mmddyy" and ".mnt", joined as they
// stand.
[[nodiscard]] QString minutesPathFor(const QString& folder, QDate date);

// The day that a minutes file's name "mmddyy.mnt" (the extension in any
// letter case) stands for, its two-digit year read as the latest year ending
// in those digits that is not after `today`'s year; none for a name of any
// other form or a day that does not exist.
[[nodiscard]] std::optional<QDate> minutesDay(const QString& name, QDate today);

// Sorts `names` (file names as listMinutesFiles gives them) newest day
// first, by minutesDay(); names that stand for no day follow all others, in
// the order of sortAsWindowsListing.
void sortNewestFirst(QStringList& names, QDate today);

// Whether a file lies at `path`: an entry that exists and is not a folder.
[[nodiscard]] bool minutesFileExists(const QString& path);

} // namespace quillery
