/*
 * Cuts a path after its last separator; without one, -1 + 1 keeps nothing.
 */
#include "ProgramLocation.h"

namespace quillery {

QString folderPart(const QString& path)
{
    return path.left(path.lastIndexOf(pathSeparator()) + 1);
}

} // namespace quillery
