/*
 * Treats no path as foreign; "C:x" and "\x" are not relative, "x" and "" are.
 */
#include "PathForms.h"

namespace quillery {

bool isForeignPath(const QString& path)
{
    Q_UNUSED(path);
    return false;
}

bool isRelativePath(const QString& path)
{
    return !startsWithDriveLetter(path) && !path.startsWith(QLatin1Char('\\')) &&
           !path.startsWith(QLatin1Char('/'));
}

} // namespace quillery
