#pragma once

#include "ReadersComments.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quillery {

// What a save writes in place of a day's file, and whether the old file must
// be kept beside it.
struct NewMinutesFile {
    // The whole new file, where it is decided by the old one's Windows-1252;
    // otherwise none, and the new file is the minutes in UTF-8 followed by
    // `tail`.
    std::optional<QByteArray> bytes;
    QByteArray tail;
    // The old file's readers' comments could not be told apart from its
    // minutes, and are not carried over.
    bool commentsUnknown = false;
    // The old file must be kept beside the new one: its comments are not
    // known, or do not keep their bytes.
    bool keepOld = false;
};

// The new file over `day` (none for a day without a file: default-made),
// the readers' comments carried over byte for byte wherever they can be:
// - a UTF-8 day's file gets the minutes in UTF-8 and its comments as they are;
// - a Windows-1252 one gets the minutes in Windows-1252 and its comments as
//   they are, unless the minutes hold a character the code page lacks or the
//   whole would then read as UTF-8: then it becomes UTF-8, its comments
//   converted with their zero bytes kept, and the old file is kept beside
//   when that changes their bytes.
// `minutesText` gives the minutes' text; it is asked for only where the old
// file is Windows-1252.
[[nodiscard]] NewMinutesFile newMinutesFile(const DaysFile& day,
                                            const std::function<QString()>& minutesText);

} // namespace quillery
