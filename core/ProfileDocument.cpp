#include "ProfileDocument.h"

#include "LineBreaks.h"

#include <QByteArrayView>
#include <QChar>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace quillery {

namespace {

constexpr qsizetype MaxValueLength = 2047;
constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Eight bytes at a time: a settings file with a long recipient list is
// looked through whole at every read.
[[nodiscard]] bool isPlainAscii(QByteArrayView bytes)
{
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    std::uint64_t seen = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, sizeof word);
        seen |= word;
    }
    for (; i < size; ++i)
        seen |= static_cast<unsigned char>(data[i]);
    return (seen & 0x8080808080808080ULL) == 0;
}

// The first `c` at or after `from`, or -1. Straight to memchr, the one
// search that every line of a long file goes through.
[[nodiscard]] qsizetype findByte(QByteArrayView bytes, char c, qsizetype from = 0)
{
    if (from >= bytes.size())
        return -1;
    const void* found = std::memchr(bytes.data() + from, c, std::size_t(bytes.size() - from));
    return found == nullptr ? -1 : static_cast<const char*>(found) - bytes.data();
}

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

enum class LineKind { Other, Header, Entry };

[[nodiscard]] LineKind lineKind(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    if (i == text.size() || text.at(i) == ';')
        return LineKind::Other;
    return text.at(i) == '[' ? LineKind::Header : LineKind::Entry;
}

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QByteArrayView name;  // section name or key, blanks dropped
    QByteArrayView value; // raw value of an entry, blanks dropped
};

[[nodiscard]] ParsedLine parseLine(QByteArrayView text)
{
    const QByteArrayView content = trimmed(text);
    if (content.isEmpty() || content.front() == ';')
        return {};
    if (content.front() == '[') {
        const QByteArrayView inside = content.sliced(1);
        const qsizetype close = findByte(inside, ']');
        return {LineKind::Header, trimmed(close < 0 ? inside : inside.first(close)), {}};
    }
    const qsizetype equals = findByte(content, '=');
    if (equals < 0)
        return {LineKind::Entry, content, {}};
    QByteArrayView value = content.sliced(equals + 1);
    // Everything after a NUL is invisible to a reader that stops at the
    // terminator; blanks before the NUL belong to the value's end.
    if (const qsizetype nul = findByte(value, '\0'); nul >= 0)
        value = value.first(nul);
    return {LineKind::Entry, trimmed(content.first(equals)), trimmed(value)};
}

// Plain ASCII means the same characters in either encoding.
[[nodiscard]] QString decoded(QByteArrayView bytes, TextEncoding encoding)
{
    return isPlainAscii(bytes) ? QString::fromLatin1(bytes) : decodeText(bytes, encoding);
}

[[nodiscard]] QString decodeValue(QByteArrayView bytes, TextEncoding encoding)
{
    // An ASCII quote is one byte in either encoding and never part of
    // another character, so the pair comes off before decoding.
    if (bytes.size() >= 2 && bytes.front() == bytes.back() &&
        (bytes.front() == '"' || bytes.front() == '\''))
        bytes = bytes.sliced(1, bytes.size() - 2);
    QString value = decoded(bytes, encoding);
    if (value.size() > MaxValueLength) {
        const bool splitsPair = value.at(MaxValueLength - 1).isHighSurrogate();
        value.truncate(splitsPair ? MaxValueLength - 1 : MaxValueLength);
    }
    return value;
}

// Appends `text` as plain ASCII when it is, and says whether it was.
// `lineBreaks` tells whether CR and LF count as plain.
[[nodiscard]] bool appendPlainAscii(QByteArray& out, QStringView text, bool lineBreaks)
{
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* target = out.data() + at;
    // Checked and copied in one pass; given back when it was not plain.
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        plain &= u != 0 && u < 0x80 && (lineBreaks || (u != u'\r' && u != u'\n'));
        *target++ = char(u);
    }
    if (!plain)
        out.resize(at);
    return plain;
}

void appendName(QByteArray& out, QStringView name, TextEncoding encoding)
{
    if (!appendPlainAscii(out, name, true))
        out += encodeText(name, encoding);
}

// Line breaks in a value would start new entries: they are written as blanks.
void appendValue(QByteArray& out, QStringView value, TextEncoding encoding)
{
    if (!appendPlainAscii(out, value, false))
        out += encodeText(lineBreaksToSpaces(value), encoding);
}

// Names match as QString::compare with Qt::CaseInsensitive matches them: of
// equal length, with each UTF-16 unit equal after case folding, where a low
// surrogate is folded as one character with the high surrogate before it.
// The hash folds the same way, so that names that match hash alike.
[[nodiscard]] char32_t foldedAscii(char32_t c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

[[nodiscard]] char32_t foldedUnit(QStringView text, qsizetype i)
{
    char32_t unit = text[i].unicode();
    if (unit < 0x80)
        return foldedAscii(unit);
    if (QChar::isLowSurrogate(unit) && i > 0 && text[i - 1].isHighSurrogate())
        unit = QChar::surrogateToUcs4(text[i - 1], text[i]);
    return QChar::toCaseFolded(unit);
}

class NameHash {
public:
    void add(char32_t unit) { m_value = (m_value ^ unit) * 0x100000001B3ULL; }
    [[nodiscard]] std::size_t value() const
    {
        // FNV-1a, with its high bits mixed into the low ones that pick a slot.
        std::uint64_t h = m_value;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33;
        return std::size_t(h);
    }

private:
    std::uint64_t m_value = 0xCBF29CE484222325ULL;
};

[[nodiscard]] std::size_t nameHash(QStringView name)
{
    NameHash hash;
    for (qsizetype i = 0; i < name.size(); ++i)
        hash.add(foldedUnit(name, i));
    return hash.value();
}

[[nodiscard]] std::size_t nameHash(QByteArrayView name, TextEncoding encoding)
{
    if (!isPlainAscii(name))
        return nameHash(decodeText(name, encoding));
    NameHash hash;
    for (const char c : name)
        hash.add(foldedAscii(static_cast<unsigned char>(c)));
    return hash.value();
}

[[nodiscard]] bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldedUnit(a, i) != foldedUnit(b, i))
            return false;
    }
    return true;
}

[[nodiscard]] bool sameName(QByteArrayView bytes, QStringView name, TextEncoding encoding)
{
    if (!isPlainAscii(bytes))
        return sameName(decodeText(bytes, encoding), name);
    if (bytes.size() != name.size())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (foldedAscii(static_cast<unsigned char>(bytes[i])) != foldedUnit(name, i))
            return false;
    }
    return true;
}

[[nodiscard]] bool sameName(QByteArrayView a, QByteArrayView b, TextEncoding encoding)
{
    if (!isPlainAscii(a) || !isPlainAscii(b))
        return sameName(decodeText(a, encoding), decodeText(b, encoding));
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldedAscii(static_cast<unsigned char>(a[i])) !=
            foldedAscii(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Positions (of sections, or of lines in a section) by name, the first of
// each name only. The index keeps the names' hashes; `matches(position)`
// tells whether the name at a position is the one looked for.
class NameIndex {
public:
    template <typename Matches>
    [[nodiscard]] std::optional<std::size_t> find(std::size_t fullHash,
                                                  const Matches& matches) const
    {
        const auto hash = std::uint32_t(fullHash);
        if (m_slots.empty())
            return std::nullopt;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.position == Empty)
                return std::nullopt;
            if (slot.hash == hash && matches(slot.position))
                return slot.position;
        }
    }

    // Stores `position` unless a position of the same name is there; returns
    // whether it stored it.
    template <typename Matches>
    bool insert(std::size_t fullHash, std::size_t position, const Matches& matches)
    {
        const auto hash = std::uint32_t(fullHash);
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.position == Empty) {
                slot = {hash, std::uint32_t(position)};
                ++m_count;
                return true;
            }
            if (slot.hash == hash && matches(slot.position))
                return false;
        }
    }

    void clear()
    {
        m_slots.clear();
        m_count = 0;
    }

    // Makes room for `count` names at once.
    void reserve(std::size_t count)
    {
        while (count * 2 > m_slots.size())
            grow();
    }

private:
    static constexpr std::uint32_t Empty = UINT32_MAX;
    // Half a hash and a position: an index of 10,000 keys stays in the
    // processor's cache.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = Empty;
    };

    void grow()
    {
        std::vector<Slot> old = std::exchange(
            m_slots, std::vector<Slot>(std::max<std::size_t>(16, m_slots.size() * 2)));
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.position == Empty)
                continue;
            std::size_t i = slot.hash & mask;
            while (m_slots[i].position != Empty)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

enum class LineEnd : std::uint8_t { None, Lf, CrLf };

[[nodiscard]] QByteArrayView endBytes(LineEnd end)
{
    switch (end) {
    case LineEnd::Lf:
        return "\n";
    case LineEnd::CrLf:
        return "\r\n";
    case LineEnd::None:
        break;
    }
    return {};
}

// One line of the file with the bytes that ended it, so that a line a write
// leaves alone goes back to the file exactly as it came. Its text lies in the
// file's bytes or, once written, in the document's written text.
struct Line {
    qsizetype offset = 0;
    qsizetype length = 0;
    bool written = false;
    LineEnd end = LineEnd::None;
};

// A section runs from its header up to the next header of any name.
struct Section {
    std::vector<Line> lines;   // the header first (the lines before the first header have none)
    std::size_t lastEntry = 0; // the last entry line; 0, the header, when there is none
    // Built on the first look-up by key: the first line of each key name, and
    // those lines in file order.
    std::optional<NameIndex> keys;
    std::vector<std::size_t> keyLines;
};

// For a Windows-1252 document: how many lines are not plain ASCII and how
// many of them are no valid UTF-8. A file whose lines are all valid UTF-8 is
// read as UTF-8.
struct ByteCounts {
    qsizetype nonAscii = 0;
    qsizetype notUtf8 = 0;
};

} // namespace

struct ProfileDocument::Data {
    QByteArray bytes;   // the file as it was read
    QByteArray written; // the text of the lines written since
    // A UTF-8 byte-order mark at the start of the file, as Windows Notepad
    // saves one: not part of the first line, and kept when the file is
    // written again.
    QByteArray byteOrderMark;
    // The file is split into lines as far as a read needs: up to the end of
    // the section it looks for, so that a key of [Options] is read without
    // going through the [Emails] that follows. Every section but the last
    // is whole; `unread` is where the bytes not yet split begin.
    qsizetype unread = 0;
    std::vector<Section> sections; // [0]: the lines before the first header
    NameIndex sectionIndex;        // the first section of each name
    // The section found last, by the name it was asked for: a save writes
    // thousands of keys into one section.
    QString lastSectionName;
    std::size_t lastSection = 0;
    TextEncoding encoding = TextEncoding::Utf8;
    bool modified = false;
    std::optional<ByteCounts> counts; // counted on the first change of a Windows-1252 document

    void start(QByteArray file, TextEncoding lastSeen);
    bool readSection();
    void readAll();
    // Every change needs the whole file split.
    void beginChange();
    [[nodiscard]] QByteArray join() const;

    [[nodiscard]] QByteArrayView text(const Line& line) const
    {
        const QByteArray& store = line.written ? written : bytes;
        return QByteArrayView(store.constData() + line.offset, line.length);
    }
    [[nodiscard]] QByteArrayView headerName(const Section& section) const
    {
        return parseLine(text(section.lines.front())).name;
    }
    // A new line holding what `fill` appends to the written text.
    template <typename Fill> [[nodiscard]] Line newLine(LineEnd end, const Fill& fill)
    {
        const qsizetype offset = written.size();
        fill(written);
        return Line{offset, written.size() - offset, true, end};
    }

    [[nodiscard]] Line newEntry(QStringView key, QStringView value, LineEnd end)
    {
        return newLine(end, [&](QByteArray& out) {
            appendName(out, key, encoding);
            out += '=';
            appendValue(out, value, encoding);
        });
    }

    void indexSection(std::size_t s);
    void indexSections();
    [[nodiscard]] std::optional<std::size_t> findSection(QStringView name);
    void indexEntry(Section& section, std::size_t line);
    NameIndex& keysOf(Section& section);
    [[nodiscard]] std::optional<std::size_t> findKey(Section& section, QStringView key);
    [[nodiscard]] LineEnd lineEnd() const;
    // The first section of the name, read whole and with its keys indexed;
    // null when there is none.
    [[nodiscard]] Section* indexedSection(QStringView name)
    {
        const std::optional<std::size_t> s = findSection(name);
        if (!s)
            return nullptr;
        keysOf(sections[*s]);
        return &sections[*s];
    }
    // Calls `visit(entry)` for the first entry of each key name in
    // `section`, in file order.
    template <typename Visit> void forEachKey(QStringView section, const Visit& visit)
    {
        if (const Section* found = indexedSection(section)) {
            for (const std::size_t line : found->keyLines)
                visit(parseLine(text(found->lines[line])));
        }
    }

    void appendSection(const QString& section, const QString& key, const QString& value);
    void insertEntry(Section& section, const QString& key, const QString& value);
    void track(const Line& line, int delta);
    void settle();
    void reparse();
};

void ProfileDocument::Data::start(QByteArray file, TextEncoding lastSeen)
{
    bytes = std::move(file);
    written.clear();
    byteOrderMark.clear();
    sections.clear();
    sections.emplace_back();
    sectionIndex.clear();
    lastSectionName.clear();
    counts.reset();
    // A file of plain ASCII reads alike in both encodings; what is written
    // into it keeps the encoding of the file as it was last seen.
    encoding = isPlainAscii(bytes) ? lastSeen : encodingOf(bytes);
    unread = 0;
    if (bytes.startsWith(Utf8ByteOrderMark)) {
        byteOrderMark = bytes.first(3);
        unread = 3;
    }
}

// Splits the last section's lines off the unread bytes, up to the header of
// the next section, which it adds. Returns false when all was read.
bool ProfileDocument::Data::readSection()
{
    const QByteArrayView all(bytes);
    if (unread >= all.size())
        return false;
    while (unread < all.size()) {
        Line line{unread, 0, false, LineEnd::None};
        const qsizetype lf = findByte(all, '\n', unread);
        if (lf < 0) {
            line.length = all.size() - unread;
            unread = all.size();
        } else {
            const bool crlf = lf > unread && all.at(lf - 1) == '\r';
            line.length = (crlf ? lf - 1 : lf) - unread;
            line.end = crlf ? LineEnd::CrLf : LineEnd::Lf;
            unread = lf + 1;
        }
        Section& current = sections.back();
        switch (lineKind(text(line))) {
        case LineKind::Header:
            sections.emplace_back().lines.push_back(line);
            indexSection(sections.size() - 1);
            return true;
        case LineKind::Entry:
            current.lastEntry = current.lines.size();
            break;
        case LineKind::Other:
            break;
        }
        current.lines.push_back(line);
    }
    return true;
}

void ProfileDocument::Data::readAll()
{
    while (readSection()) {
    }
}

void ProfileDocument::Data::beginChange()
{
    readAll();
    // A save rewrites about the whole file, a section of many keys being
    // erased and written again: room for it at once.
    if (written.capacity() < bytes.size())
        written.reserve(bytes.size());
}

QByteArray ProfileDocument::Data::join() const
{
    const QByteArrayView rest = QByteArrayView(bytes).sliced(std::min(unread, bytes.size()));
    qsizetype size = byteOrderMark.size() + rest.size();
    for (const Section& section : sections) {
        for (const Line& line : section.lines)
            size += line.length + endBytes(line.end).size();
    }
    QByteArray joined(size, Qt::Uninitialized);
    char* target = joined.data();
    const auto put = [&](QByteArrayView part) {
        if (!part.isEmpty())
            target = std::copy(part.begin(), part.end(), target);
    };
    put(byteOrderMark);
    for (const Section& section : sections) {
        for (const Line& line : section.lines) {
            put(text(line));
            put(endBytes(line.end));
        }
    }
    put(rest);
    return joined;
}

void ProfileDocument::Data::indexSection(std::size_t s)
{
    const QByteArrayView name = headerName(sections[s]);
    sectionIndex.insert(nameHash(name, encoding), s, [&](std::size_t other) {
        return sameName(headerName(sections[other]), name, encoding);
    });
}

void ProfileDocument::Data::indexSections()
{
    sectionIndex.clear();
    lastSectionName.clear();
    for (std::size_t s = 1; s < sections.size(); ++s)
        indexSection(s);
}

// The first section of the name, read whole.
std::optional<std::size_t> ProfileDocument::Data::findSection(QStringView name)
{
    // The sections before the last are whole, and no section that comes
    // later takes the place of the first of a name.
    if (!lastSectionName.isNull() && name == lastSectionName &&
        (lastSection + 1 < sections.size() || unread >= bytes.size()))
        return lastSection;
    const std::size_t hash = nameHash(name);
    const auto matches = [&](std::size_t s) {
        return sameName(headerName(sections[s]), name, encoding);
    };
    std::optional<std::size_t> found = sectionIndex.find(hash, matches);
    while (!found && readSection())
        found = sectionIndex.find(hash, matches);
    if (found && *found == sections.size() - 1)
        readSection();
    if (found) {
        lastSectionName = name.toString();
        lastSection = *found;
    }
    return found;
}

// A line such as "=x" has no name a caller could ask for.
void ProfileDocument::Data::indexEntry(Section& section, std::size_t line)
{
    const ParsedLine parsed = parseLine(text(section.lines[line]));
    if (parsed.kind != LineKind::Entry || parsed.name.isEmpty())
        return;
    const bool first =
        section.keys->insert(nameHash(parsed.name, encoding), line, [&](std::size_t other) {
            return sameName(parseLine(text(section.lines[other])).name, parsed.name, encoding);
        });
    if (first)
        section.keyLines.push_back(line);
}

NameIndex& ProfileDocument::Data::keysOf(Section& section)
{
    if (!section.keys) {
        section.keys.emplace();
        section.keys->reserve(section.lines.size());
        section.keyLines.clear();
        for (std::size_t line = 1; line < section.lines.size(); ++line)
            indexEntry(section, line);
    }
    return *section.keys;
}

std::optional<std::size_t> ProfileDocument::Data::findKey(Section& section, QStringView key)
{
    return keysOf(section).find(nameHash(key), [&](std::size_t line) {
        return sameName(parseLine(text(section.lines[line])).name, key, encoding);
    });
}

// The line end of the file's first line; CR LF for a file without one.
LineEnd ProfileDocument::Data::lineEnd() const
{
    for (const Section& section : sections) {
        if (!section.lines.empty())
            return section.lines.front().end == LineEnd::None ? LineEnd::CrLf
                                                              : section.lines.front().end;
    }
    return LineEnd::CrLf;
}

void ProfileDocument::Data::appendSection(const QString& section, const QString& key,
                                          const QString& value)
{
    const LineEnd end = lineEnd();
    Section& last = sections.back();
    if (!last.lines.empty()) {
        Line& lastLine = last.lines.back();
        if (lastLine.end == LineEnd::None)
            lastLine.end = end;
        // A file that already ends in a blank line (such as one whose last
        // section was just erased) keeps a single separating line.
        if (!trimmed(text(lastLine)).isEmpty())
            last.lines.push_back(Line{0, 0, true, end});
    }
    Section added;
    added.lines.push_back(newLine(end, [&](QByteArray& out) {
        out += '[';
        appendName(out, section, encoding);
        out += ']';
    }));
    added.lines.push_back(newEntry(key, value, end));
    const LineKind kind = lineKind(text(added.lines[1]));
    added.lastEntry = kind == LineKind::Entry ? 1 : 0;
    for (const Line& line : added.lines)
        track(line, 1);
    sections.push_back(std::move(added));
    const std::size_t s = sections.size() - 1;
    indexSection(s);
    settle();
    if (kind == LineKind::Header || findByte(text(sections[s].lines[0]), '\n') >= 0 ||
        findByte(text(sections[s].lines[1]), '\n') >= 0)
        reparse();
}

// After the section's last entry, so that blank lines and comments that set
// off the next section stay in front of it.
void ProfileDocument::Data::insertEntry(Section& section, const QString& key, const QString& value)
{
    const LineEnd end = lineEnd();
    const std::size_t at = section.lastEntry + 1;
    Line& previous = section.lines[at - 1];
    if (previous.end == LineEnd::None)
        previous.end = end;
    const Line entry = newEntry(key, value, end);
    section.lines.insert(section.lines.begin() + std::ptrdiff_t(at), entry);
    track(entry, 1);
    const LineKind kind = lineKind(text(entry));
    if (kind == LineKind::Entry) {
        // Every line after the new one is no entry, so the lines the key
        // index holds keep their places.
        section.lastEntry = at;
        if (section.keys)
            indexEntry(section, at);
    }
    settle();
    // A key holding a line break or starting with "[" gives lines that the
    // file, read again, splits into other entries or sections.
    if (kind == LineKind::Header || findByte(text(entry), '\n') >= 0)
        reparse();
}

void ProfileDocument::Data::track(const Line& line, int delta)
{
    if (!counts)
        return;
    const QByteArrayView lineText = text(line);
    if (isPlainAscii(lineText))
        return;
    counts->nonAscii += delta;
    if (encodingOf(lineText) == TextEncoding::Windows1252)
        counts->notUtf8 += delta;
}

// A Windows-1252 file whose last bytes that are not valid UTF-8 a change
// replaced would read as UTF-8 afterwards, and its other non-ASCII bytes
// would mean other characters: such a file turns to UTF-8 as a whole, every
// character kept, and is UTF-8 from then on.
void ProfileDocument::Data::settle()
{
    if (encoding != TextEncoding::Windows1252)
        return;
    if (!counts) {
        counts.emplace();
        for (const Section& section : sections) {
            for (const Line& line : section.lines)
                track(line, 1);
        }
    }
    if (counts->notUtf8 > 0 || (counts->nonAscii == 0 && byteOrderMark.isEmpty()))
        return;
    for (Section& section : sections) {
        for (Line& line : section.lines) {
            if (isPlainAscii(text(line)))
                continue;
            // toUtf8(), not encodeText(): a zero byte ends what a reader sees
            // of a line and has to stay where it is.
            const QByteArray utf8 = decodeText(text(line), TextEncoding::Windows1252).toUtf8();
            line = newLine(line.end, [&](QByteArray& out) { out += utf8; });
        }
    }
    encoding = TextEncoding::Utf8;
    counts.reset();
}

void ProfileDocument::Data::reparse()
{
    start(join(), encoding);
    readAll();
}

ProfileDocument::ProfileDocument(QByteArray bytes, TextEncoding lastSeen)
    : m_data(std::make_unique<Data>())
{
    m_data->start(std::move(bytes), lastSeen);
}

ProfileDocument::~ProfileDocument() = default;
ProfileDocument::ProfileDocument(ProfileDocument&& other) noexcept = default;
ProfileDocument& ProfileDocument::operator=(ProfileDocument&& other) noexcept = default;

// The reads fill in the lines and the indexes as they go: they change
// nothing that a caller could see, so they are const.
QString ProfileDocument::readString(const QString& section, const QString& key,
                                    const QString& defaultValue) const
{
    Data& d = *m_data;
    const std::optional<std::size_t> s = d.findSection(section);
    if (!s)
        return defaultValue;
    Section& found = d.sections[*s];
    const std::optional<std::size_t> line = d.findKey(found, key);
    if (!line)
        return defaultValue;
    return decodeValue(parseLine(d.text(found.lines[*line])).value, d.encoding);
}

QStringList ProfileDocument::readSectionKeys(const QString& section) const
{
    QStringList keys;
    keys.reserve(keyCount(section));
    m_data->forEachKey(section, [&](const ParsedLine& entry) {
        keys.append(decoded(entry.name, m_data->encoding));
    });
    return keys;
}

qsizetype ProfileDocument::keyCount(const QString& section) const
{
    const Section* found = m_data->indexedSection(section);
    return found == nullptr ? 0 : qsizetype(found->keyLines.size());
}

void ProfileDocument::forEachEntry(
    const QString& section, const std::function<void(QStringView key, QString value)>& visit) const
{
    // One string for every key, so that a section of many keys costs no
    // string per key.
    QString key;
    m_data->forEachKey(section, [&](const ParsedLine& entry) {
        if (isPlainAscii(entry.name))
            key = QLatin1StringView(entry.name.data(), entry.name.size());
        else
            key = decodeText(entry.name, m_data->encoding);
        visit(key, decodeValue(entry.value, m_data->encoding));
    });
}

void ProfileDocument::writeString(const QString& section, const QString& key, const QString& value)
{
    Data& d = *m_data;
    d.beginChange();
    d.modified = true;
    const std::optional<std::size_t> s = d.findSection(section);
    if (!s) {
        d.appendSection(section, key, value);
        return;
    }
    Section& found = d.sections[*s];
    const std::optional<std::size_t> line = d.findKey(found, key);
    if (!line) {
        d.insertEntry(found, key, value);
        return;
    }
    Line& entry = found.lines[*line];
    const ParsedLine parsed = parseLine(d.text(entry));
    // A value that reads as it stands keeps its line byte for byte, quotes,
    // blanks and bytes of another machine included.
    if (decodeValue(parsed.value, d.encoding) == value) {
        d.settle();
        return;
    }
    const QByteArray name = parsed.name.toByteArray();
    d.track(entry, -1);
    entry = d.newLine(entry.end, [&](QByteArray& out) {
        out += name;
        out += '=';
        appendValue(out, value, d.encoding);
    });
    d.track(entry, 1);
    d.settle();
}

bool ProfileDocument::eraseSection(const QString& section)
{
    Data& d = *m_data;
    d.beginChange();
    std::vector<Section> kept;
    kept.reserve(d.sections.size());
    kept.push_back(std::move(d.sections.front()));
    bool erased = false;
    for (std::size_t s = 1; s < d.sections.size(); ++s) {
        Section& candidate = d.sections[s];
        if (!sameName(d.headerName(candidate), section, d.encoding)) {
            kept.push_back(std::move(candidate));
            continue;
        }
        erased = true;
        for (const Line& line : candidate.lines)
            d.track(line, -1);
    }
    d.sections = std::move(kept);
    if (!erased)
        return false;
    d.indexSections();
    d.modified = true;
    d.settle();
    return true;
}

bool ProfileDocument::isModified() const
{
    return m_data->modified;
}

TextEncoding ProfileDocument::encoding() const
{
    return m_data->encoding;
}

QByteArray ProfileDocument::toBytes() const
{
    return m_data->join();
}

} // namespace quillery
