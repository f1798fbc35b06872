#pragma once

#include <QString>

namespace quillery {

// The output folder as "..." stores it in SaveDir: `folder` followed by the
// platform's separator, or `folder` alone when it already ends with one (the
// root "/"), so that a minutes file name can follow directly.
[[nodiscard]] QString saveDirFor(const QString& folder);

// The file name part of `path`: its text after the last separator (on
// Windows also after the last colon); all of `path` when it has neither.
// For a start-up SaveDir without its separator ("/srv/notes" gives the
// minutes path "/srv/notes031202.mnt") this is "notes031202.mnt".
[[nodiscard]] QString fileNamePart(const QString& path);

} // namespace quillery
