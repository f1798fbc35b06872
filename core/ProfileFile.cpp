#include "ProfileFile.h"

#include "AtomicFileWriter.h"
#include "CheckedFile.h"
#include "FileNames.h"
#include "LineBreaks.h"
#include "TextFile.h"
#include "UserError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileInfo>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace quillery {

namespace {

constexpr qsizetype MaxValueLength = 2047;

// One line of the file with the bytes that ended it, so that a line a write
// leaves alone goes back to the file exactly as it came.
struct Line {
    QByteArray text;
    QByteArray end; // "\r\n", "\n" or empty for a last line without one
};

struct Document {
    // A UTF-8 byte-order mark at the start of the file, as Windows Notepad
    // saves one: not part of the first line, and kept when the file is
    // written again.
    QByteArray byteOrderMark;
    std::vector<Line> lines;
    QByteArray lineEnd = QByteArrayLiteral("\r\n");
    TextEncoding encoding = TextEncoding::Utf8;
};

enum class LineKind { Other, Header, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QByteArray name;  // section name or key, blanks dropped
    QByteArray value; // raw value of an entry, blanks dropped
};

[[nodiscard]] bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

[[nodiscard]] QByteArrayView trimmed(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes.at(begin)))
        ++begin;
    while (end > begin && isBlank(bytes.at(end - 1)))
        --end;
    return bytes.sliced(begin, end - begin);
}

[[nodiscard]] ParsedLine parseLine(QByteArrayView text)
{
    const QByteArrayView content = trimmed(text);
    if (content.isEmpty() || content.front() == ';')
        return {};
    if (content.front() == '[') {
        const QByteArrayView inside = content.sliced(1);
        const qsizetype close = inside.indexOf(']');
        return {LineKind::Header, trimmed(close < 0 ? inside : inside.first(close)).toByteArray(),
                {}};
    }
    const qsizetype equals = content.indexOf('=');
    if (equals < 0)
        return {LineKind::Entry, content.toByteArray(), {}};
    QByteArrayView value = content.sliced(equals + 1);
    // Everything after a NUL is invisible to a reader that stops at the
    // terminator; blanks before the NUL belong to the value's end.
    if (const qsizetype nul = value.indexOf('\0'); nul >= 0)
        value = value.first(nul);
    return {LineKind::Entry, trimmed(content.first(equals)).toByteArray(),
            trimmed(value).toByteArray()};
}

[[nodiscard]] bool sameName(const QByteArray& bytes, const QString& name, TextEncoding encoding)
{
    return QString::compare(decodeText(bytes, encoding), name, Qt::CaseInsensitive) == 0;
}

constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

[[nodiscard]] Document split(const QByteArray& bytes, TextEncoding encoding)
{
    Document document;
    document.encoding = encoding;
    bool lineEndKnown = false;
    qsizetype start = 0;
    if (bytes.startsWith(Utf8ByteOrderMark)) {
        document.byteOrderMark = bytes.first(3);
        start = 3;
    }
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            document.lines.push_back({bytes.sliced(start), {}});
            break;
        }
        const bool crlf = lf > start && bytes.at(lf - 1) == '\r';
        const qsizetype textEnd = crlf ? lf - 1 : lf;
        Line line{bytes.sliced(start, textEnd - start), bytes.sliced(textEnd, lf + 1 - textEnd)};
        if (!lineEndKnown) {
            document.lineEnd = line.end;
            lineEndKnown = true;
        }
        document.lines.push_back(std::move(line));
        start = lf + 1;
    }
    return document;
}

[[nodiscard]] QByteArray join(const Document& document)
{
    QByteArray bytes = document.byteOrderMark;
    for (const Line& line : document.lines)
        bytes += line.text + line.end;
    return bytes;
}

// The file's bytes, or nothing when it is absent or no ordinary file: a
// pipe or a device in its place would never end a read. Throws FileError
// when it cannot be read.
[[nodiscard]] std::optional<QByteArray> readFileBytes(const QString& path)
{
    if (!isRegularFile(path))
        return std::nullopt;
    CheckedFile file(path, "rb");
    return file.readRest();
}

[[nodiscard]] UserError writeError(const QString& path)
{
    return UserError(QStringLiteral("Unable to write to %1").arg(displayFileName(path)));
}

// A write rewrites the whole file, so a file that exists but cannot be read
// must stop the write instead of being replaced by the one new entry.
[[nodiscard]] std::optional<QByteArray> bytesForWriting(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    // A read-only settings file is the user's wish that it stays as it is;
    // a folder, pipe or device in its place is no settings file to replace.
    if (!isRegularFile(path) || !info.isWritable())
        throw writeError(path);
    try {
        if (std::optional<QByteArray> bytes = readFileBytes(path))
            return bytes;
    } catch (const UserError&) {
    }
    throw writeError(path);
}

// The bytes of `document`, in its encoding. A Windows-1252 file whose last
// bytes that are not valid UTF-8 a write replaced would read as UTF-8
// afterwards, and its other non-ASCII bytes would mean other characters: such
// a file is written in UTF-8 as a whole, every character kept.
[[nodiscard]] QByteArray fileBytes(const Document& document)
{
    QByteArray bytes = join(document);
    if (document.encoding != TextEncoding::Windows1252 || isAscii(bytes)
        || encodingOf(bytes) == TextEncoding::Windows1252)
        return bytes;
    Document converted = document;
    for (Line& line : converted.lines)
        // toUtf8(), not encodeText(): a zero byte ends what a reader sees of
        // a line and has to stay where it is.
        line.text = decodeText(line.text, TextEncoding::Windows1252).toUtf8();
    return join(converted);
}

void save(const QString& path, const Document& document)
{
    try {
        replaceFileContent(path, fileBytes(document));
    } catch (const UserError&) {
        throw writeError(path);
    }
}

// A file of plain ASCII reads alike in both encodings; what is written into
// it keeps the encoding of the file as it was last seen (`lastSeen`), so
// that a Windows-1252 file stays one when, say, its only non-ASCII entries
// are erased and written again.
[[nodiscard]] Document parseFile(const QByteArray& bytes, TextEncoding& lastSeen)
{
    if (!isAscii(bytes))
        lastSeen = encodingOf(bytes);
    return split(bytes, lastSeen);
}

[[nodiscard]] Document loadForReading(const QString& path, TextEncoding& lastSeen)
{
    try {
        if (const std::optional<QByteArray> bytes = readFileBytes(path))
            return parseFile(*bytes, lastSeen);
    } catch (const UserError&) {
        // Reading never fails: a file that cannot be read is as good as absent.
    }
    return parseFile({}, lastSeen);
}

[[nodiscard]] Document loadForWriting(const QString& path, TextEncoding& lastSeen)
{
    return parseFile(bytesForWriting(path).value_or(QByteArray()), lastSeen);
}

// A section runs from its header up to the next header of any name.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

[[nodiscard]] std::size_t sectionEnd(const Document& document, std::size_t header)
{
    std::size_t end = header + 1;
    while (end < document.lines.size()
           && parseLine(document.lines[end].text).kind != LineKind::Header)
        ++end;
    return end;
}

[[nodiscard]] std::optional<SectionRange> findSection(const Document& document,
                                                      const QString& name, std::size_t from = 0)
{
    for (std::size_t i = from; i < document.lines.size(); ++i) {
        const ParsedLine parsed = parseLine(document.lines[i].text);
        if (parsed.kind == LineKind::Header && sameName(parsed.name, name, document.encoding))
            return SectionRange{i, sectionEnd(document, i)};
    }
    return std::nullopt;
}

// A line such as "=x" has no name a caller could ask for.
[[nodiscard]] bool isNamedEntry(const ParsedLine& parsed)
{
    return parsed.kind == LineKind::Entry && !parsed.name.isEmpty();
}

[[nodiscard]] QString decodeValue(const QByteArray& bytes, TextEncoding encoding)
{
    QString value = decodeText(bytes, encoding);
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        value = value.sliced(1, value.size() - 2);
    if (value.size() > MaxValueLength) {
        const bool splitsPair = value.at(MaxValueLength - 1).isHighSurrogate();
        value.truncate(splitsPair ? MaxValueLength - 1 : MaxValueLength);
    }
    return value;
}

[[nodiscard]] QByteArray encodeValue(const QString& value, TextEncoding encoding)
{
    return encodeText(lineBreaksToSpaces(value), encoding);
}

// Puts `text` on a new line after line `index`, giving that line a line end
// first when it is the file's last line and has none.
void insertLineAfter(Document& document, std::size_t index, QByteArray text)
{
    Line& previous = document.lines[index];
    if (previous.end.isEmpty())
        previous.end = document.lineEnd;
    const auto at = document.lines.begin() + static_cast<std::ptrdiff_t>(index + 1);
    document.lines.insert(at, Line{std::move(text), document.lineEnd});
}

void appendSection(Document& document, const QString& section, QByteArray entry)
{
    if (!document.lines.empty()) {
        Line& last = document.lines.back();
        if (last.end.isEmpty())
            last.end = document.lineEnd;
        // A file that already ends in a blank line (such as one whose last
        // section was just erased) keeps a single separating line.
        if (!trimmed(last.text).isEmpty())
            document.lines.push_back({{}, document.lineEnd});
    }
    document.lines.push_back({'[' + encodeText(section, document.encoding) + ']', document.lineEnd});
    document.lines.push_back({std::move(entry), document.lineEnd});
}

} // namespace

ProfileFile::ProfileFile(QString path)
    : m_path(std::move(path))
{
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const
{
    const Document document = loadForReading(m_path, m_encoding);
    const std::optional<SectionRange> range = findSection(document, section);
    if (!range)
        return defaultValue;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const ParsedLine parsed = parseLine(document.lines[i].text);
        if (isNamedEntry(parsed) && sameName(parsed.name, key, document.encoding))
            return decodeValue(parsed.value, document.encoding);
    }
    return defaultValue;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Document document = loadForWriting(m_path, m_encoding);
    const QByteArray encodedValue = encodeValue(value, document.encoding);
    const QByteArray entry = encodeText(key, document.encoding) + '=' + encodedValue;

    const std::optional<SectionRange> range = findSection(document, section);
    if (!range) {
        appendSection(document, section, entry);
        save(m_path, document);
        return;
    }

    std::size_t lastContent = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const ParsedLine parsed = parseLine(document.lines[i].text);
        if (isNamedEntry(parsed) && sameName(parsed.name, key, document.encoding)) {
            // A value that reads as it stands keeps its line byte for byte,
            // quotes, blanks and bytes of another machine included.
            if (decodeValue(parsed.value, document.encoding) != value)
                document.lines[i].text = parsed.name + '=' + encodedValue;
            save(m_path, document);
            return;
        }
        if (parsed.kind == LineKind::Entry)
            lastContent = i;
    }
    // After the section's last entry, so that blank lines and comments that
    // set off the next section stay in front of it.
    insertLineAfter(document, lastContent, entry);
    save(m_path, document);
}

void ProfileFile::eraseSection(const QString& section)
{
    if (!QFileInfo::exists(m_path) && !QFileInfo(m_path).isSymLink())
        return;
    Document document = loadForWriting(m_path, m_encoding);
    bool erased = false;
    std::size_t from = 0;
    while (const std::optional<SectionRange> range = findSection(document, section, from)) {
        const auto begin = document.lines.begin();
        document.lines.erase(begin + static_cast<std::ptrdiff_t>(range->header),
                             begin + static_cast<std::ptrdiff_t>(range->end));
        from = range->header;
        erased = true;
    }
    // A file without the section is not rewritten at all, so a read-only file
    // that never held it raises no error.
    if (erased)
        save(m_path, document);
}

QStringList ProfileFile::readSectionKeys(const QString& section) const
{
    const Document document = loadForReading(m_path, m_encoding);
    const std::optional<SectionRange> range = findSection(document, section);
    QStringList keys;
    if (!range)
        return keys;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const ParsedLine parsed = parseLine(document.lines[i].text);
        if (!isNamedEntry(parsed))
            continue;
        const QString name = decodeText(parsed.name, document.encoding);
        if (!keys.contains(name, Qt::CaseInsensitive))
            keys.append(name);
    }
    return keys;
}

} // namespace quillery
