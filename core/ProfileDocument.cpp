#include "ProfileDocument.h"

#include "LineBreaks.h"

#include <QByteArrayView>
#include <QChar>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace quillery {

namespace {

constexpr qsizetype MaxValueLength = 2047;
constexpr QByteArrayView Utf8Mark = "\xEF\xBB\xBF";
constexpr QByteArrayView Utf16LeMark = "\xFF\xFE";
constexpr QByteArrayView Utf16BeMark = "\xFE\xFF";

// How the file stores its characters. Notepad's "Unicode" files are UTF-16
// behind a byte-order mark; every other file is 8-bit text.
enum class Form { EightBit, Utf16Le, Utf16Be };

enum class LineEnd { None, Lf, CrLf };

[[nodiscard]] QStringView endText(LineEnd end)
{
    switch (end) {
    case LineEnd::Lf:
        return u"\n";
    case LineEnd::CrLf:
        return u"\r\n";
    case LineEnd::None:
        break;
    }
    return {};
}

[[nodiscard]] bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

[[nodiscard]] QStringView trimmed(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

enum class LineKind { Other, Header, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QStringView name;  // section name or key, blanks dropped
    QStringView value; // raw value of an entry, blanks dropped
};

// The first `c` in `text`, or -1. A plain loop: lines are short, and
// every line of the file passes through here.
[[nodiscard]] qsizetype indexOf(QStringView text, char16_t c)
{
    const auto found = std::find(text.begin(), text.end(), QChar(c));
    return found == text.end() ? -1 : found - text.begin();
}

// Whether `text` is a section header: its first non-blank character is "[".
[[nodiscard]] bool isHeader(QStringView text)
{
    const QStringView content = trimmed(text);
    return !content.isEmpty() && content.front() == u'[';
}

[[nodiscard]] ParsedLine parseLine(QStringView text)
{
    const QStringView content = trimmed(text);
    if (content.isEmpty() || content.front() == u';')
        return {};
    if (content.front() == u'[') {
        const QStringView inside = content.sliced(1);
        const qsizetype close = indexOf(inside, u']');
        return {LineKind::Header, trimmed(close < 0 ? inside : inside.first(close)), {}};
    }
    const qsizetype equals = indexOf(content, u'=');
    if (equals < 0)
        return {LineKind::Entry, content, {}};
    QStringView value = content.sliced(equals + 1);
    // Everything after a NUL is invisible to a reader that stops at the
    // terminator; blanks before the NUL belong to the value's end.
    if (const qsizetype nul = indexOf(value, 0); nul >= 0)
        value = value.first(nul);
    return {LineKind::Entry, trimmed(content.first(equals)), trimmed(value)};
}

// One line of the file without its line end, and the line end, so that a
// line a write leaves alone goes back to the file as it came; and what the
// line reads as, parsed once when its text is set. The parsed views point
// into the text's characters, which stay where they are while the line
// holds them, also when the line moves.
class Line {
public:
    Line(QString text, LineEnd end)
        : end(end)
        , m_text(std::move(text))
        , m_parsed(parseLine(m_text))
    {
    }
    // A line whose text is `characters` themselves, not a copy: they must
    // stay as they are while the line lives.
    static Line borrowing(QStringView characters, LineEnd end)
    {
        Line line(QString::fromRawData(characters.data(), characters.size()), end);
        line.m_borrowed = true;
        return line;
    }
    Line(Line&&) noexcept = default;
    Line& operator=(Line&&) noexcept = default;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line() = default;

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] const ParsedLine& parsed() const { return m_parsed; }
    [[nodiscard]] bool isBorrowed() const { return m_borrowed; }

    void setText(QString text)
    {
        m_text = std::move(text);
        m_parsed = parseLine(m_text);
        m_borrowed = false;
    }

    LineEnd end = LineEnd::None;

private:
    QString m_text;
    ParsedLine m_parsed;
    bool m_borrowed = false;
};

[[nodiscard]] QString decodeValue(QStringView raw)
{
    if (raw.size() >= 2 && raw.front() == raw.back() &&
        (raw.front() == u'"' || raw.front() == u'\''))
        raw = raw.sliced(1, raw.size() - 2);
    qsizetype length = std::min(raw.size(), MaxValueLength);
    if (length < raw.size() && raw.at(length - 1).isHighSurrogate())
        --length;
    return raw.first(length).toString();
}

[[nodiscard]] bool isAsciiText(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

[[nodiscard]] QString folded(QStringView name);

// Whether folded(name) is `name` itself, as for the numbers that name the
// recipients.
[[nodiscard]] bool foldsToItself(QStringView name)
{
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'); });
}

// As folded(QStringView), without a copy of a name that folds to itself.
[[nodiscard]] QString folded(const QString& name)
{
    return foldsToItself(name) ? name : folded(QStringView(name));
}

// Names match as QString::compare with Qt::CaseInsensitive matches them:
// character by character after simple case folding. Names that match fold
// to the same text, the key of the hashes below.
[[nodiscard]] QString folded(QStringView name)
{
    // Names such as "Company" and "17", every one that the editor writes.
    if (isAsciiText(name)) {
        QString key = name.toString();
        for (QChar& c : key) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        }
        return key;
    }
    QString key;
    key.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        const char32_t fold = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(fold)) {
            key += QChar(QChar::highSurrogate(fold));
            key += QChar(QChar::lowSurrogate(fold));
        } else {
            key += QChar(char16_t(fold));
        }
    }
    return key;
}

// A zero character would hide the rest of its line from every reader.
[[nodiscard]] QString writtenName(const QString& name)
{
    QString text = name;
    text.remove(QChar(0));
    return text;
}

// Line breaks in a value would start new entries: they are written as blanks.
[[nodiscard]] QString writtenValue(const QString& value)
{
    // CR, LF and NUL lie below a tab's successor, the two separators side
    // by side: two comparisons for most characters.
    const auto isSpecial = [](QChar c) {
        const char16_t u = c.unicode();
        return (u <= u'\r' && (u == u'\r' || u == u'\n' || u == 0)) ||
               char16_t(u - QChar::LineSeparator) <= 1;
    };
    // Most values hold none, and are written as they are.
    if (std::none_of(value.begin(), value.end(), isSpecial))
        return value;
    QString text = lineBreaksToSpaces(value);
    text.remove(QChar(0));
    return text;
}

// The keys of a section by name.
struct KeyIndex {
    QHash<QString, qsizetype> lines; // folded key name: the line of its first entry
    std::vector<qsizetype> first;    // those lines, in file order
};

// The line of an entry: `name`, "=" and `value` as it is written.
[[nodiscard]] QString entryText(QStringView name, const QString& value)
{
    const QString written = writtenValue(value);
    QString text(name.size() + 1 + written.size(), Qt::Uninitialized);
    QChar* out = std::copy(name.begin(), name.end(), text.data());
    *out++ = u'=';
    std::copy(written.begin(), written.end(), out);
    return text;
}

// A section runs from its header up to the next header of any name.
struct Section {
    std::vector<Line> lines; // the header first (the lines before the first header have none)
    qsizetype lastEntry = 0; // the last entry line; 0, the header, when there is none
    // Made at the first look-up in the section, so that a section that is
    // only erased, as a save erases the recipients, is never indexed.
    std::optional<KeyIndex> index;

    [[nodiscard]] const KeyIndex& keys()
    {
        if (!index) {
            index.emplace();
            index->lines.reserve(qsizetype(lines.size()));
            for (qsizetype i = 1; i < qsizetype(lines.size()); ++i) {
                const Line& line = lines[std::size_t(i)];
                const QStringView name = line.parsed().name;
                // A name read from the file that folds to itself is its
                // own key, without a copy.
                if (line.isBorrowed() && foldsToItself(name))
                    noteKey(i, name, QString::fromRawData(name.data(), name.size()));
                else
                    noteKey(i, name, folded(name));
            }
        }
        return *index;
    }

    // Takes note of line `i`, just added or inserted after the last entry,
    // which reads as `parsed`. A line written for `key` whose name reads as
    // `key` takes `foldedKey`, folded already for the look-up before the
    // write.
    void noteEntry(qsizetype i, const ParsedLine& parsed, const QString* key = nullptr,
                   const QString* foldedKey = nullptr)
    {
        if (parsed.kind != LineKind::Entry)
            return;
        lastEntry = i;
        if (index) {
            noteKey(i, parsed.name,
                    key != nullptr && parsed.name == *key ? *foldedKey : folded(parsed.name));
        }
    }

private:
    void noteKey(qsizetype i, QStringView name, const QString& foldedName)
    {
        // A line such as "=x", and one that is no entry, has no name a caller
        // could ask for.
        if (name.isEmpty())
            return;
        // A new name gets the line 0 first, which is never an entry's.
        qsizetype& line = index->lines[foldedName];
        if (line != 0)
            return;
        line = i;
        index->first.push_back(i);
    }
};

// For a Windows-1252 document: how many lines are not plain ASCII, and how
// many of them are no valid UTF-8.
struct ByteCounts {
    qsizetype nonAscii = 0;
    qsizetype notUtf8 = 0;
};

} // namespace

struct ProfileDocument::Data {
    Form form = Form::EightBit;
    // A UTF-8 byte-order mark at the start of an 8-bit file, as Notepad
    // saves one: not part of the first line, and kept when the file is
    // written again.
    bool utf8Mark = false;
    // The last byte of a UTF-16 file of an odd number of bytes, which is no
    // character: kept as it stands.
    QByteArray oddByte;
    TextEncoding encoding = TextEncoding::Utf8; // of an 8-bit file
    // The text the file was read as. The lines that no write has changed
    // are no copies: each one's text refers to its characters here, which
    // never change while the document reads them, so that a file of
    // thousands of recipients is not thousands of allocations.
    QString source;
    std::vector<Section> sections;          // [0]: the lines before the first header
    QHash<QString, qsizetype> sectionIndex; // folded name: the first section of it
    bool modified = false;
    std::optional<ByteCounts> counts; // counted on the first change of a Windows-1252 document

    void read(const QByteArray& bytes, TextEncoding lastSeen);
    void split(QString text);
    void indexSections();
    [[nodiscard]] QString joined() const;
    [[nodiscard]] std::optional<std::size_t> findSection(const QString& name) const;
    [[nodiscard]] LineEnd lineEnd() const;

    void appendSection(const QString& section, const QString& key, const QString& value);
    void insertEntry(Section& section, const QString& key, const QString& foldedKey,
                     const QString& value);
    void replaceEntry(Line& entry, QStringView name, const QString& value);
    void admit(QStringView text);
    void track(const Line& line, int delta);
    void settle();
    void reparse();
};

void ProfileDocument::Data::read(const QByteArray& bytes, TextEncoding lastSeen)
{
    QString text;
    if (bytes.startsWith(Utf16LeMark) || bytes.startsWith(Utf16BeMark)) {
        const bool little = bytes.startsWith(Utf16LeMark);
        form = little ? Form::Utf16Le : Form::Utf16Be;
        encoding = TextEncoding::Utf8;
        QByteArrayView units = QByteArrayView(bytes).sliced(2);
        if (units.size() % 2 != 0) {
            oddByte = units.last(1).toByteArray();
            units.chop(1);
        }
        // ConvertInitialBom: the mark that named the order is gone, and a
        // second one belongs to the first line.
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless |
                                   QStringConverter::Flag::ConvertInitialBom);
        text = decoder.decode(units);
    } else {
        form = Form::EightBit;
        utf8Mark = bytes.startsWith(Utf8Mark);
        const QByteArrayView rest = QByteArrayView(bytes).sliced(utf8Mark ? Utf8Mark.size() : 0);
        // Plain ASCII reads alike in both encodings; what is written into it
        // keeps the encoding of the file as it was last seen. A mark makes
        // it UTF-8.
        encoding = isAscii(rest) && !utf8Mark ? lastSeen : encodingOf(rest);
        text = decodeText(rest, encoding);
    }
    split(std::move(text));
}

// A line of a profile file ends at LF alone, a CR before it making CR LF. A
// lone CR is no line end here, unlike in the minutes files (LineBreaks.h):
// it stays in its line, and counts as a blank at either end of a name or a
// value.
void ProfileDocument::Data::split(QString text)
{
    sections.clear();
    sections.emplace_back();
    source = std::move(text);
    // Each line of `source` in turn, without its line end.
    const auto forEachLine = [this](const auto& visit) {
        const QChar* const characters = source.constData();
        const qsizetype size = source.size();
        for (qsizetype at = 0; at < size;) {
            qsizetype lf = source.indexOf(u'\n', at);
            LineEnd end = LineEnd::None;
            qsizetype next = size;
            if (lf < 0) {
                lf = size;
            } else {
                const bool crlf = lf > at && characters[lf - 1] == u'\r';
                end = crlf ? LineEnd::CrLf : LineEnd::Lf;
                next = lf + 1;
                if (crlf)
                    --lf;
            }
            visit(QStringView(characters + at, lf - at), end);
            at = next;
        }
    };
    // The sections' sizes first, so that each one's lines are allocated
    // once: a list of thousands of recipients is not copied as it grows.
    std::vector<std::size_t> sizes{0};
    forEachLine([&](QStringView line, LineEnd) {
        if (isHeader(line))
            sizes.push_back(0);
        ++sizes.back();
    });
    sections.resize(sizes.size());
    for (std::size_t s = 0; s < sizes.size(); ++s)
        sections[s].lines.reserve(sizes[s]);
    std::size_t s = 0;
    forEachLine([&](QStringView characters, LineEnd end) {
        Line line = Line::borrowing(characters, end);
        if (line.parsed().kind == LineKind::Header)
            ++s;
        Section& current = sections[s];
        current.lines.push_back(std::move(line));
        current.noteEntry(qsizetype(current.lines.size()) - 1, current.lines.back().parsed());
    });
    indexSections();
}

void ProfileDocument::Data::indexSections()
{
    sectionIndex.clear();
    for (std::size_t s = 1; s < sections.size(); ++s) {
        QString key = folded(sections[s].lines.front().parsed().name);
        if (!sectionIndex.contains(key))
            sectionIndex.insert(key, qsizetype(s));
    }
}

QString ProfileDocument::Data::joined() const
{
    qsizetype size = 0;
    for (const Section& section : sections) {
        for (const Line& line : section.lines)
            size += line.text().size() + 2;
    }
    QString text;
    text.reserve(size);
    for (const Section& section : sections) {
        for (const Line& line : section.lines) {
            text += line.text();
            text += endText(line.end);
        }
    }
    return text;
}

std::optional<std::size_t> ProfileDocument::Data::findSection(const QString& name) const
{
    const auto found = sectionIndex.constFind(folded(name));
    if (found == sectionIndex.cend())
        return std::nullopt;
    return std::size_t(*found);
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
        if (!trimmed(lastLine.text()).isEmpty())
            last.lines.push_back(Line{QString(), end});
    }
    Section added;
    added.lines.push_back(Line{u'[' + writtenName(section) + u']', end});
    added.lines.push_back(Line{entryText(writtenName(key), value), end});
    const Line& header = added.lines[0];
    const Line& entry = added.lines[1];
    admit(header.text());
    admit(entry.text());
    track(header, 1);
    track(entry, 1);
    // A name holding a line break, or a key starting with "[", gives lines
    // that the file, read again, splits into other entries or sections.
    const ParsedLine& parsed = entry.parsed();
    const bool readsOtherwise = header.text().contains(u'\n') || entry.text().contains(u'\n') ||
                                parsed.kind == LineKind::Header;
    added.noteEntry(1, parsed);
    sections.push_back(std::move(added));
    QString name = folded(sections.back().lines.front().parsed().name);
    if (!sectionIndex.contains(name))
        sectionIndex.insert(name, qsizetype(sections.size()) - 1);
    settle();
    if (readsOtherwise)
        reparse();
}

// After the section's last entry, so that blank lines and comments that set
// off the next section stay in front of it.
void ProfileDocument::Data::insertEntry(Section& section, const QString& key,
                                        const QString& foldedKey, const QString& value)
{
    const LineEnd end = lineEnd();
    const qsizetype at = section.lastEntry + 1;
    Line& previous = section.lines[std::size_t(at - 1)];
    if (previous.end == LineEnd::None)
        previous.end = end;
    Line entry{entryText(writtenName(key), value), end};
    admit(entry.text());
    track(entry, 1);
    // Every line after the new one is no entry, so the lines that the key
    // hash holds keep their places.
    section.lines.insert(section.lines.begin() + at, std::move(entry));
    const ParsedLine& parsed = section.lines[std::size_t(at)].parsed();
    // Only a name can hold a line break: a value's are written as blanks.
    const bool readsOtherwise = key.contains(u'\n') || parsed.kind == LineKind::Header;
    if (!readsOtherwise)
        section.noteEntry(at, parsed, &key, &foldedKey);
    settle();
    if (readsOtherwise)
        reparse();
}

void ProfileDocument::Data::replaceEntry(Line& entry, QStringView name, const QString& value)
{
    QString text = entryText(name, value);
    admit(text);
    track(entry, -1);
    entry.setText(std::move(text));
    track(entry, 1);
    settle();
}

// A Windows-1252 file that is to hold a character the code page lacks
// becomes UTF-8 as a whole, every other character kept.
void ProfileDocument::Data::admit(QStringView text)
{
    if (form != Form::EightBit || encoding != TextEncoding::Windows1252 ||
        canEncode(text, TextEncoding::Windows1252))
        return;
    encoding = TextEncoding::Utf8;
    counts.reset();
}

void ProfileDocument::Data::track(const Line& line, int delta)
{
    if (!counts || isAsciiText(line.text()))
        return;
    counts->nonAscii += delta;
    if (!QByteArrayView(encodeFileText(line.text(), TextEncoding::Windows1252)).isValidUtf8())
        counts->notUtf8 += delta;
}

// A Windows-1252 file whose last bytes that are not valid UTF-8 a change
// replaced would read as UTF-8 afterwards, and its other non-ASCII bytes
// would mean other characters: such a file turns to UTF-8 as a whole, every
// character kept, and is UTF-8 from then on.
void ProfileDocument::Data::settle()
{
    if (form != Form::EightBit || encoding != TextEncoding::Windows1252)
        return;
    if (!counts) {
        counts.emplace();
        for (const Section& section : sections) {
            for (const Line& line : section.lines)
                track(line, 1);
        }
    }
    if (counts->notUtf8 > 0 || (counts->nonAscii == 0 && !utf8Mark))
        return;
    encoding = TextEncoding::Utf8;
    counts.reset();
}

void ProfileDocument::Data::reparse()
{
    split(joined());
    counts.reset();
}

ProfileDocument::ProfileDocument(const QByteArray& bytes, TextEncoding lastSeen)
    : m_data(std::make_unique<Data>())
{
    m_data->read(bytes, lastSeen);
}

ProfileDocument::~ProfileDocument() = default;
ProfileDocument::ProfileDocument(ProfileDocument&& other) noexcept = default;
ProfileDocument& ProfileDocument::operator=(ProfileDocument&& other) noexcept = default;

QString ProfileDocument::readString(const QString& section, const QString& key,
                                    const QString& defaultValue) const
{
    const std::optional<std::size_t> s = m_data->findSection(section);
    if (!s)
        return defaultValue;
    const Section& found = m_data->sections[*s];
    const QHash<QString, qsizetype>& keys = m_data->sections[*s].keys().lines;
    const auto line = keys.constFind(folded(key));
    if (line == keys.cend())
        return defaultValue;
    return decodeValue(found.lines[std::size_t(*line)].parsed().value);
}

QStringList ProfileDocument::readSectionKeys(const QString& section) const
{
    QStringList keys;
    forEachEntry(section, [&](QStringView key, const QString&) { keys.append(key.toString()); });
    return keys;
}

qsizetype ProfileDocument::keyCount(const QString& section) const
{
    const std::optional<std::size_t> s = m_data->findSection(section);
    return s ? qsizetype(m_data->sections[*s].keys().first.size()) : 0;
}

void ProfileDocument::forEachEntry(
    const QString& section, const std::function<void(QStringView key, QString value)>& visit) const
{
    const std::optional<std::size_t> s = m_data->findSection(section);
    if (!s)
        return;
    Section& found = m_data->sections[*s];
    for (const qsizetype i : found.keys().first) {
        const ParsedLine& parsed = found.lines[std::size_t(i)].parsed();
        visit(parsed.name, decodeValue(parsed.value));
    }
}

void ProfileDocument::writeString(const QString& section, const QString& key, const QString& value)
{
    Data& d = *m_data;
    d.modified = true;
    const std::optional<std::size_t> s = d.findSection(section);
    if (!s) {
        d.appendSection(section, key, value);
        return;
    }
    Section& target = d.sections[*s];
    const QString foldedKey = folded(key);
    const QHash<QString, qsizetype>& keys = target.keys().lines;
    const auto line = keys.constFind(foldedKey);
    if (line == keys.cend()) {
        d.insertEntry(target, key, foldedKey, value);
        return;
    }
    Line& entry = target.lines[std::size_t(*line)];
    const ParsedLine parsed = entry.parsed();
    // A value that reads as it stands keeps its line as it is, quotes and
    // blanks included.
    if (decodeValue(parsed.value) == value) {
        d.settle();
        return;
    }
    // The name keeps its spelling in the file.
    d.replaceEntry(entry, parsed.name.toString(), value);
}

bool ProfileDocument::eraseSection(const QString& section)
{
    Data& d = *m_data;
    const QString name = folded(section);
    std::vector<Section> kept;
    kept.reserve(d.sections.size());
    bool erased = false;
    for (std::size_t s = 0; s < d.sections.size(); ++s) {
        Section& candidate = d.sections[s];
        if (s == 0 || folded(candidate.lines.front().parsed().name) != name) {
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

void ProfileDocument::writeList(const QString& section, const QStringList& values)
{
    eraseSection(section);
    if (values.isEmpty())
        return;
    writeString(section, QStringLiteral("0"), values.first());
    Data& d = *m_data;
    // The section just added is the only one of its name, and its keys are
    // the numbers before the next one: each number goes after them, without
    // a look-up of a key it cannot hold. Numbers are plain names, which
    // read back as written.
    const std::optional<std::size_t> s = d.findSection(section);
    if (!s || *s + 1 != d.sections.size()) {
        for (qsizetype i = 1; i < values.size(); ++i)
            writeString(section, QString::number(i), values.at(i));
        return;
    }
    Section& list = d.sections[*s];
    for (qsizetype i = 1; i < values.size(); ++i) {
        const QString key = QString::number(i);
        d.insertEntry(list, key, key, values.at(i));
    }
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
    const Data& d = *m_data;
    const QString text = d.joined();
    if (d.form == Form::EightBit) {
        const QByteArray bytes = encodeFileText(text, d.encoding);
        return d.utf8Mark ? Utf8Mark.toByteArray() + bytes : bytes;
    }
    const bool little = d.form == Form::Utf16Le;
    QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QByteArray units = encoder.encode(text);
    return (little ? Utf16LeMark : Utf16BeMark).toByteArray() + units + d.oddByte;
}

} // namespace quillery
