/*
 * Checks a path against the platform's length limits, on Linux in encoded bytes: 128 letters "é"
 * make 256, too long for one part.
 */
#include "PathLimits.h"

#include "FileNames.h"

#include <QFile>

namespace quillery {

bool isPathTooLong(const QString& path)
{
#ifdef _WIN32
    return path.size() > 259;
#else
    const QByteArray bytes = encodeFileName(path);
    if (bytes.size() > 4095)
        return true;
    for (const QByteArray& part : bytes.split('/')) {
        if (part.size() > 255)
            return true;
    }
    return false;
#endif
}

} // namespace quillery
