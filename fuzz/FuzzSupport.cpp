/*
 * Gives the fuzz targets their input text, independent models of the expected results, and real
 * files to work on. The models restate the code page, UTF-8, UTF-16 and settings-value rules in
 * plain loops, so that a target can compare the program's output with a second calculation. Files
 * live in one scratch folder per process, made on first use and shared by later calls. A failure
 * to create, read or write there ends the process, so callers get no error to handle.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <cstring>
#include <memory>

namespace quillery::fuzz {

namespace {

// Bytes 0x80 to 0x9F of the code page.
constexpr std::array<char16_t, 32> High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

[[noreturn]] void failIo(const char* what, const QString& path)
{
    std::fprintf(stderr, "fuzz: cannot %s %s\n", what, qPrintable(path));
    std::abort();
}

} // namespace

// Bytes outside 0x80 to 0x9F equal their character's code. Inside that range the table decides:
// 0x80 gives High[0], U+20AC, while 0x81 gives U+0081, so every byte has a character and converts
// back to itself.
char16_t windows1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : char16_t(byte);
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(windows1252Character(static_cast<unsigned char>(bytes[i])));
    return text;
}

int windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < High.size(); ++i) {
        if (High[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

// Zero characters are dropped, and a character without a byte becomes "?".
QByteArray toWindows1252(QStringView text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0)
            continue;
        const int byte = windows1252Byte(c);
        bytes.append(byte >= 0 ? char(byte) : '?');
        // A surrogate pair is one character: its first half has already given "?", so the second
        // is skipped. A lone half also gives one "?".
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return bytes;
}

QString inputText(const std::uint8_t* data, std::size_t size, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Code units are taken in the machine's byte order, and an odd last byte is ignored: 5 bytes
    // give 2 units.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    return text;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        int more = 0;
        char32_t min = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            more = 1, min = 0x80, cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            more = 2, min = 0x800, cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, cp = b & 0x07;
        } else {
            return false;
        }
        // i + more is the index of the sequence's last byte, so a sequence cut off by the end is
        // rejected before it is read.
        if (i + more >= size)
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Rejects overlong forms, surrogates and values past Unicode's end: C0 80 decodes to 0,
        // below the minimum 0x80 for two bytes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

bool isWellFormedUtf16(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// The result is a view into the caller's text, which must outlive it. A line feed is not among the
// blanks.
QStringView trimmedBlanks(QStringView text)
{
    const auto isBlank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
    };
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

QString storedSettingsValue(QString value)
{
    // CR LF goes first, so that the pair gives one space and not two.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar lineBreak : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator),
                                  QChar(QChar::ParagraphSeparator)})
        value.replace(lineBreak, u' ');
    value.remove(QChar(0));
    // Trimming comes before the quotes are looked at, so blanks outside them go and blanks inside
    // stay. Only one matching pair is removed, and a lone quote is kept.
    value = trimmedBlanks(value).toString();
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\''))
        value = value.sliced(1, value.size() - 2);
    return value;
}

bool readsAsStoredSettingsValue(const QString& read, const QString& stored)
{
    constexpr qsizetype Longest = 2047;
    if (stored.size() <= Longest)
        return read == stored;
    if (read == stored.first(Longest))
        return true;
    // The cut at 2047 may fall inside a surrogate pair; a reading that drops the stranded first
    // half, leaving 2046 units, also counts.
    return stored.at(Longest - 1).isHighSurrogate() && read == stored.first(Longest - 1);
}

QString scratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm")
                                 : QDir::tempPath();
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/quillery-fuzz-XXXXXX"));
        if (!dir->isValid())
            failIo("create a folder in", base);
        return dir;
    }();
    return folder->path();
}

void writeScratchFile(const QString& path, QByteArrayView bytes)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr)
        failIo("create", path);
    const bool written =
        std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), file) == std::size_t(bytes.size());
    // fclose runs even after a short write, and its result matters because buffered bytes may fail
    // only then.
    if (std::fclose(file) != 0 || !written)
        failIo("write", path);
}

QByteArray readScratchFile(const QString& path)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (file == nullptr)
        failIo("open", path);
    QByteArray bytes;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, qsizetype(n));
    // The error flag has to be read before fclose, which ends the stream's life.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        failIo("read", path);
    return bytes;
}

// A line end closes a line and opens none: "a\r\nb\n" gives "a" and "b", "\n" gives one empty
// line, and empty text gives no lines.
QStringList editorLines(const QString& text)
{
    const auto endsLine = [](QChar c) {
        return c == u'\r' || c == u'\n' || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    };
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!endsLine(text[i]))
            continue;
        lines.append(text.sliced(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

} // namespace quillery::fuzz
