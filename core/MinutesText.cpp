#include "MinutesText.h"

#include "TextFile.h"

namespace quillery {

QString minutesText(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromLocal8Bit(bytes.constData(), zero < 0 ? bytes.size() : zero);
}

QString readMinutesText(const QString& path)
{
    return minutesText(readWholeFile(path, FileLock::Shared));
}

} // namespace quillery
