/*
 * Converts file names between system bytes and QString, holding bytes that are not valid UTF-8 as
 * escape characters. encodeFileName undoes what fileNameFromBytes escaped, and displayFileName
 * builds on it to get the original bytes back for decoding.
 */
#include "FileNames.h"

#include "TextEncoding.h"

#include <QFile>
#include <QStringList>

namespace quillery {

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isEscapedByte(QChar c)
{
    return c.unicode() >= EscapeBase + 0x80 && c.unicode() <= EscapeBase + 0xFF;
}

bool hasEscapedBytes(QStringView text)
{
    for (const QChar c : text) {
        if (isEscapedByte(c))
            return true;
    }
    return false;
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    if (encodingOf(bytes) == TextEncoding::Utf8)
        return decodeText(bytes, TextEncoding::Utf8);
    QString name;
    name.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // Byte 0xE9 becomes U+DCE9, while ASCII stays as it is.
        name.append(b < 0x80 ? QChar(b) : QChar(char16_t(EscapeBase + b)));
    }
    return name;
}

QByteArray encodeFileName(const QString& path)
{
#ifdef _WIN32
    return path.toUtf8();
#else
    if (!hasEscapedBytes(path))
        return QFile::encodeName(path);
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype plainStart = 0;
    // The loop runs one step past the end so that the last plain run is written too. For "a",
    // U+DCE9, "b" it appends "a", byte 0xE9, then "b".
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isEscapedByte(path.at(i)))
            continue;
        bytes += QStringView(path).sliced(plainStart, i - plainStart).toUtf8();
        if (i < path.size())
            bytes += char(path.at(i).unicode() - EscapeBase);
        plainStart = i + 1;
    }
    return bytes;
#endif
}

QString displayFileName(const QString& path)
{
    if (!hasEscapedBytes(path))
        return path;
    // Parts are decoded separately, since a valid UTF-8 folder name read as Windows-1252 would
    // come out garbled.
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString& part : parts) {
        if (hasEscapedBytes(part))
            part = decodeText(encodeFileName(part), TextEncoding::Windows1252);
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace quillery
