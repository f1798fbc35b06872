/*
 * Sorts paths by how they begin: "C:x" is foreign, "/x" absolute, "x" relative.
 */
#include "PathForms.h"

namespace quillery {

bool isForeignPath(const QString& path)
{
    return startsWithDriveLetter(path) || path.startsWith(QLatin1Char('\\'));
}

bool isRelativePath(const QString& path)
{
    return !isForeignPath(path) && !path.startsWith(QLatin1Char('/'));
}

} // namespace quillery
