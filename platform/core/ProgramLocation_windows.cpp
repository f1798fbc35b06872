#include "ProgramLocation.h"

#include <algorithm>

namespace quillery {

QString folderPart(const QString& path)
{
    // "C:notes" is the file notes in the current folder of drive C.
    const qsizetype end =
        std::max(path.lastIndexOf(pathSeparator()), path.lastIndexOf(QLatin1Char(':')));
    return path.left(end + 1);
}

} // namespace quillery
