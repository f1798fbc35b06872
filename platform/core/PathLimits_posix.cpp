/*
 * Measures encoded bytes, not characters: a part of 128 "é" takes 256 bytes in UTF-8 and is too
 * long.
 */
#include "PathLimits.h"

#include "FileNames.h"

#include <QByteArrayList>

namespace quillery {

bool isPathTooLong(const QString& path)
{
    const QByteArray bytes = encodeFileName(path);
    if (bytes.size() > 4095)
        return true;
    for (const QByteArray& part : bytes.split('/')) {
        if (part.size() > 255)
            return true;
    }
    return false;
}

} // namespace quillery
