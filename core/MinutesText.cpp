#include "MinutesText.h"

#include "TextEncoding.h"
#include "TextFile.h"

namespace quillery {

QString minutesText(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    if (zero < 0)
        return decodeFileText(bytes);
    // The encoding is the whole file's, also of the part that is shown.
    return decodeText(QByteArrayView(bytes).first(zero), encodingOf(bytes));
}

QString readMinutesText(const QString& path)
{
    return minutesText(readWholeFile(path, FileLock::Shared));
}

} // namespace quillery
