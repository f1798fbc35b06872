/*
 * Hands paths to the system as bytes, with escaped bytes restored.
 */
#include "FileNames.h"

namespace quillery {

QByteArray encodeFileName(const QString& path)
{
    return fileNameBytes(path);
}

} // namespace quillery
