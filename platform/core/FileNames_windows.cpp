/*
 * Converts paths straight to UTF-8, with no search for escaped bytes.
 */
#include "FileNames.h"

namespace quillery {

QByteArray encodeFileName(const QString& path)
{
    return path.toUtf8();
}

} // namespace quillery
