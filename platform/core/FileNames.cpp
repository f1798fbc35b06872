/*
 * Carries file names between raw bytes and QString without losing bytes that are not UTF-8.
 * Reading escapes such bytes, writing undoes the escapes, and display decodes them as Windows-1252
 * instead.
 */
#include "FileNames.h"

#include "TextEncoding.h"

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
    // Plain ASCII counts as UTF-8 here, so only names with invalid sequences are escaped.
    if (encodingOf(bytes) == TextEncoding::Utf8)
        return decodeText(bytes, TextEncoding::Utf8);
    QString name;
    name.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // Byte 0xE9 becomes U+DCE9; fileNameBytes() subtracts the base and gets 0xE9 back.
        name.append(b < 0x80 ? QChar(b) : QChar(char16_t(EscapeBase + b)));
    }
    return name;
}

QByteArray fileNameBytes(const QString& name)
{
    if (!hasEscapedBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype plainStart = 0;
    // Runs one step past the end, so that the plain text after the last escaped byte is written
    // too.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isEscapedByte(name.at(i)))
            continue;
        bytes += QStringView(name).sliced(plainStart, i - plainStart).toUtf8();
        if (i < name.size())
            bytes += char(name.at(i).unicode() - EscapeBase);
        plainStart = i + 1;
    }
    return bytes;
}

QString displayFileName(const QString& path)
{
    if (!hasEscapedBytes(path))
        return path;
    QStringList parts = path.split(QLatin1Char('/'));
    // Goes part by part, because a part without escaped bytes would be garbled if read as
    // Windows-1252.
    for (QString& part : parts) {
        if (hasEscapedBytes(part))
            part = decodeText(fileNameBytes(part), TextEncoding::Windows1252);
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace quillery
