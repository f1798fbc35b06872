/*
 * Counts UTF-16 units, so a character outside the basic plane counts twice.
 */
#include "PathLimits.h"

namespace quillery {

bool isPathTooLong(const QString& path)
{
    return path.size() > 259;
}

} // namespace quillery
