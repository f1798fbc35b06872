#include "TextEncoding.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace quillery {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the unassigned ones map to themselves.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of `c`, or 0 when the code page has none.
char windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == c)
            return char(0x80 + i);
    }
    return 0;
}

QString decodeUtf8(QByteArrayView bytes, bool* valid)
{
    // ConvertInitialBom: a value may begin with U+FEFF, and it stays.
    // Stateless: a sequence cut short at the end is an error, not a wait for
    // more bytes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (valid != nullptr)
        *valid = !decoder.hasError();
    return text;
}

} // namespace

bool isAscii(QByteArrayView bytes)
{
    // A whole day's file is looked at before every save: 32 bytes a step,
    // their high bits gathered in one word, so the loop never waits on a
    // byte-by-byte test.
    constexpr quint64 HighBits = 0x8080808080808080ULL;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    for (; end - at >= 32; at += 32) {
        quint64 words[4];
        std::memcpy(words, at, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3]) & HighBits) != 0)
            return false;
    }
    for (; at != end; ++at) {
        if (static_cast<unsigned char>(*at) >= 0x80)
            return false;
    }
    return true;
}

TextEncoding encodingOf(QByteArrayView bytes)
{
    // Qt's check takes the decoder's rules without making the characters.
    return isAscii(bytes) || bytes.isValidUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

namespace {

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

void EncodingDetector::add(QByteArrayView bytes)
{
    if (!m_valid)
        return;
    if (m_cutSize > 0) {
        // The character cut off takes the continuation bytes that start this
        // piece, as many as a character can hold; it is checked once a byte
        // that cannot continue it follows, or it is as long as any can be.
        const qsizetype longest = sizeof m_cut;
        while (!bytes.isEmpty() && m_cutSize < longest && isContinuation(bytes.front())) {
            m_cut[m_cutSize++] = bytes.front();
            bytes = bytes.sliced(1);
        }
        if (bytes.isEmpty() && m_cutSize < longest)
            return;
        m_valid = QByteArrayView(m_cut, m_cutSize).isValidUtf8();
        m_cutSize = 0;
        if (!m_valid)
            return;
    }
    if (isAscii(bytes))
        return;
    // A character whose first byte is among the last three may go on in
    // the next piece: it waits for that.
    qsizetype end = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const char byte = bytes[bytes.size() - back];
        if (isContinuation(byte))
            continue;
        if (static_cast<unsigned char>(byte) >= 0xC0)
            end = bytes.size() - back;
        break;
    }
    m_cutSize = bytes.size() - end;
    std::memcpy(m_cut, bytes.data() + end, size_t(m_cutSize));
    m_valid = bytes.first(end).isValidUtf8();
}

TextEncoding EncodingDetector::encoding() const
{
    const bool valid = m_valid && QByteArrayView(m_cut, m_cutSize).isValidUtf8();
    return valid ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

QString decodeText(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return decodeUtf8(bytes, nullptr);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? HighControls[b - 0x80] : char16_t(b));
    }
    return text;
}

QString decodeFileText(QByteArrayView bytes, TextEncoding* encoding)
{
    bool valid = true;
    QString text = decodeUtf8(bytes, &valid);
    const TextEncoding found = valid ? TextEncoding::Utf8 : TextEncoding::Windows1252;
    if (encoding != nullptr)
        *encoding = found;
    return valid ? text : decodeText(bytes, found);
}

QByteArray encodeText(QStringView text, TextEncoding encoding)
{
    if (!text.contains(QChar(0)))
        return encodeFileText(text, encoding);
    QString copy = text.toString();
    copy.remove(QChar(0));
    return encodeFileText(copy, encoding);
}

QByteArray encodeFileText(QStringView text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char byte = windows1252Byte(c);
        bytes.append(byte != 0 || c == 0 ? byte : '?');
        // A character outside the basic plane is one character, one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return bytes;
}

bool canEncode(QStringView text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return true;
    for (const QChar c : text) {
        if (c.unicode() != 0 && windows1252Byte(c.unicode()) == 0)
            return false;
    }
    return true;
}

} // namespace quillery
