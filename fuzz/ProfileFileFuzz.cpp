// The settings file: one value written into any file reads back as the
// writer stores it, and every other entry, line, line end, byte-order mark
// and the file's encoding stay as they were. And a series of writes and
// erasures done in one update of the file (one read, one write) leaves the
// bytes that the same series leaves done one by one on the file; after each
// step the document in memory holds those bytes and reads as the file does.
//
// The input is a settings file, optionally preceded by what to do and a
// line "--8<--". What to do is one or more operations, separated by lines
// "--op--":
//   byte 0   the section: one of the file's (bit 7 clear, when it has any)
//            or one of a few names of our own
//   byte 1   the key, chosen alike among the section's keys
//   byte 2   bit 0: the value's bytes are Windows-1252, else UTF-8;
//            bits 1-3: the value is repeated 2^n times (to pass the longest
//            value a file holds); bit 4 (first operation): an empty file is
//            absent instead; bit 5 (later operations): erase the section
//            instead of writing
//   rest     the value
// The first operation is a write, checked on its own; the series is all of
// them, the later ones choosing also among names that a write turns into
// other lines (a key with a line break, a section or key starting with "[").
// An input without the line writes an empty value into the first key of the
// first section.

#include "FuzzSupport.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "UserError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace quillery;
using namespace quillery::fuzz;

namespace {

constexpr QByteArrayView Separator = "\n--8<--\n";
constexpr QByteArrayView OperationSeparator = "\n--op--\n";
constexpr std::size_t MaxOperations = 12;
constexpr qsizetype MaxWrittenLength = 5000;
constexpr int MaxSections = 32;
constexpr int MaxKeys = 64;

const QString Absent = QStringLiteral("<absent>");

[[nodiscard]] bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Whether the file is UTF-16, as a byte-order mark at its start says.
[[nodiscard]] bool isUtf16(QByteArrayView bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// The code units of a UTF-16 file after its mark; an odd last byte is none.
[[nodiscard]] QString utf16Text(QByteArrayView bytes)
{
    const bool little = bytes.startsWith("\xFF\xFE");
    QString text;
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text += QChar(char16_t(little ? second << 8 | first : first << 8 | second));
    }
    return text;
}

[[nodiscard]] QString fileText(QByteArrayView bytes)
{
    if (isUtf16(bytes))
        return utf16Text(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromWindows1252(bytes);
}

// A UTF-16 file as the 8-bit text whose lines and line ends the checks
// below compare: its mark, then its characters in UTF-8 (each half of a
// surrogate pair on its own, so that every code unit stays as it was); an
// odd last byte, which is no character, left out. Any other file as it is.
[[nodiscard]] QByteArray asEightBit(const QByteArray& bytes)
{
    if (!isUtf16(bytes))
        return bytes;
    QByteArray text = bytes.first(2);
    for (const QChar c : utf16Text(bytes)) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            text += char(u);
        } else if (u < 0x800) {
            text += char(0xC0 | u >> 6);
            text += char(0x80 | (u & 0x3F));
        } else {
            text += char(0xE0 | u >> 12);
            text += char(0x80 | (u >> 6 & 0x3F));
            text += char(0x80 | (u & 0x3F));
        }
    }
    return text;
}

// The names of the file's sections as a reader sees them, each once.
[[nodiscard]] QStringList sectionNames(QByteArrayView bytes)
{
    QStringList names;
    const QString text = fileText(bytes);
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView content = trimmedBlanks(line);
        if (!content.startsWith(u'['))
            continue;
        const QStringView inside = content.sliced(1);
        const qsizetype close = inside.indexOf(u']');
        const QString name = trimmedBlanks(close < 0 ? inside : inside.first(close)).toString();
        bool known = false;
        for (const QString& other : names)
            known = known || sameName(other, name);
        if (!known && names.size() < MaxSections)
            names.append(name);
    }
    return names;
}

struct Entry {
    QString section;
    QString key;
    QString value;
};

[[nodiscard]] std::vector<Entry> readAll(const ProfileFile& file, const QStringList& sections)
{
    std::vector<Entry> entries;
    for (const QString& section : sections) {
        const QStringList keys = file.readSectionKeys(section);
        for (qsizetype i = 0; i < keys.size() && i < MaxKeys; ++i)
            entries.push_back({section, keys[i], file.readString(section, keys[i], Absent)});
    }
    return entries;
}

// The file's lines, each with the line end that closes it.
[[nodiscard]] std::vector<QByteArray> linesOf(const QByteArray& bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype end = lf < 0 ? bytes.size() : lf + 1;
        lines.push_back(bytes.sliced(start, end - start));
        start = end;
    }
    return lines;
}

// Lines that the write did not touch are still there, byte for byte: the
// write changes the file in one place, where it replaces at most one line
// (the entry, or a last line that gets a line end) with at most three more
// (a blank line, a header and the entry).
void checkLinesKept(const QByteArray& before, const QByteArray& after)
{
    const std::vector<QByteArray> old = linesOf(before);
    const std::vector<QByteArray> now = linesOf(after);
    const std::size_t shorter = std::min(old.size(), now.size());
    std::size_t prefix = 0;
    while (prefix < shorter && old[prefix] == now[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (prefix + suffix < shorter &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const std::size_t removed = old.size() - prefix - suffix;
    const std::size_t added = now.size() - prefix - suffix;
    FUZZ_CHECK(removed <= 1);
    FUZZ_CHECK(added <= removed + 3);
}

[[nodiscard]] bool isOnlyAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct LineEnds {
    qsizetype crlf = 0;
    qsizetype lf = 0; // without a CR before it
};

[[nodiscard]] LineEnds lineEndsOf(const QByteArray& bytes)
{
    LineEnds ends;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            ++(i > 0 && bytes[i - 1] == '\r' ? ends.crlf : ends.lf);
    }
    return ends;
}

void checkFileKept(const QByteArray& file, const QByteArray& written)
{
    // A UTF-16 file stays one, in its byte order.
    FUZZ_CHECK(isUtf16(file) == isUtf16(written));
    if (isUtf16(file)) {
        FUZZ_CHECK(written.startsWith(file.first(2)));
        // An odd last byte stays the last.
        FUZZ_CHECK(written.size() % 2 == file.size() % 2);
        if (file.size() % 2 != 0)
            FUZZ_CHECK(written.back() == file.back());
    }
    const QByteArray before = asEightBit(file);
    const QByteArray after = asEightBit(written);
    const QByteArrayView bom = "\xEF\xBB\xBF";
    FUZZ_CHECK(before.startsWith(bom) == after.startsWith(bom));
    // A UTF-8 file stays one; a Windows-1252 file stays one, or becomes
    // plain ASCII, which reads alike in either, or is converted to UTF-8 as
    // a whole: where the write left no byte that is not valid UTF-8, or
    // wrote a character that the code page lacks.
    if (isValidUtf8(before))
        FUZZ_CHECK(isValidUtf8(after));
    const bool converted = !isValidUtf8(before) && isValidUtf8(after) && !isOnlyAscii(after);
    const LineEnds old = lineEndsOf(before);
    const LineEnds now = lineEndsOf(after);
    if (old.lf == 0)
        FUZZ_CHECK(now.lf == 0); // a new or one-line file gets CR LF
    // A file of LF line ends keeps them; its last line may end in a CR that
    // a line end added after it turns into CR LF.
    if (old.crlf == 0 && old.lf > 0 && !before.endsWith('\r'))
        FUZZ_CHECK(now.crlf == 0);
    if (!converted) {
        checkLinesKept(before, after);
        return;
    }
    const qsizetype mark = before.startsWith(bom) ? bom.size() : 0;
    checkLinesKept(before.first(mark) + fromWindows1252(before.sliced(mark)).toUtf8(), after);
}

struct Operation {
    std::uint8_t section = 0;
    std::uint8_t key = 0;
    std::uint8_t flags = 0;
    QByteArray value;
};

struct Request {
    std::vector<Operation> operations; // never empty
    QByteArray file;
};

[[nodiscard]] const void* find(QByteArrayView haystack, QByteArrayView needle)
{
    return memmem(haystack.data(), std::size_t(haystack.size()), needle.data(),
                  std::size_t(needle.size()));
}

[[nodiscard]] Operation operation(QByteArrayView spec)
{
    Operation op;
    op.section = spec.size() > 0 ? std::uint8_t(spec[0]) : 0;
    op.key = spec.size() > 1 ? std::uint8_t(spec[1]) : 0;
    op.flags = spec.size() > 2 ? std::uint8_t(spec[2]) : 0;
    op.value = spec.size() > 3 ? spec.sliced(3).toByteArray() : QByteArray();
    return op;
}

[[nodiscard]] Request request(const std::uint8_t* data, std::size_t size)
{
    Request r;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const void* found = find(input, Separator);
    if (found == nullptr) {
        r.file = input;
        r.operations.emplace_back();
        return r;
    }
    const qsizetype at = static_cast<const char*>(found) - input.constData();
    r.file = input.sliced(at + Separator.size());
    QByteArrayView spec = QByteArrayView(input).first(at);
    while (r.operations.size() + 1 < MaxOperations) {
        const void* next = find(spec, OperationSeparator);
        if (next == nullptr)
            break;
        const qsizetype end = static_cast<const char*>(next) - spec.data();
        r.operations.push_back(operation(spec.first(end)));
        spec = spec.sliced(end + OperationSeparator.size());
    }
    r.operations.push_back(operation(spec));
    return r;
}

[[nodiscard]] QString pick(const QStringList& names, std::uint8_t choice,
                           const QStringList& ownNames)
{
    if (!names.isEmpty() && (choice & 0x80) == 0)
        return names[choice % names.size()];
    return ownNames[choice % ownNames.size()];
}

[[nodiscard]] QString valueOf(const Operation& op)
{
    const QString value =
        (op.flags & 1) != 0 ? fromWindows1252(op.value) : QString::fromUtf8(op.value);
    return value.repeated(1 << ((op.flags >> 1) & 7)).left(MaxWrittenLength);
}

// Runs `step`, which writes a settings file in a scratch folder and so has no
// cause to fail.
template <typename Step> void mustWrite(const Step& step)
{
    try {
        step();
    } catch (const UserError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        FUZZ_FAIL("a settings file in a scratch folder could not be written");
    }
}

void write(ProfileFile& file, const QString& section, const QString& key, const QString& value)
{
    mustWrite([&] { file.writeString(section, key, value); });
}

// The first operation, a write, on its own.
void checkOneWrite(const Request& r, const Operation& op, bool absent)
{
    const QString path = scratchFolder() + QStringLiteral("/settings.ini");
    QFile::remove(path);
    if (!absent)
        writeScratchFile(path, r.file);

    ProfileFile file(path);
    const QStringList sections = sectionNames(r.file);
    const std::vector<Entry> before = readAll(file, sections);

    const QString section = pick(sections, op.section,
                                 {QStringLiteral("Options"), QStringLiteral("OPTIONS"),
                                  QStringLiteral("New Section"), QStringLiteral("S")});
    const QStringList keys = file.readSectionKeys(section);
    const QString key = pick(keys, op.key,
                             {QStringLiteral("Company"), QStringLiteral("company"),
                              QStringLiteral("NewKey"), QStringLiteral("k")});
    // Zero characters are never written (TextEncoding.h), so a section or key
    // named with one cannot be written under its own name.
    if (section.contains(QChar(0)) || key.contains(QChar(0)))
        return;
    const QString value = valueOf(op);

    const QString old = file.readString(section, key, Absent);
    write(file, section, key, value);
    const QByteArray written = readScratchFile(path);

    // The value reads back as stored, or as it stood when it already read
    // as the value written.
    const QString read = file.readString(section, key, Absent);
    const QString expected = old == value ? value : storedSettingsValue(value);
    if (!readsAsStoredSettingsValue(read, expected)) {
        std::fprintf(stderr, "[%s] %s: wrote \"%s\", expected \"%s\", read \"%s\"\n",
                     qPrintable(section), qPrintable(key), qPrintable(value), qPrintable(expected),
                     qPrintable(read));
        FUZZ_FAIL("the value written does not read back as stored");
    }

    // The key is in its section, after the keys it had.
    QStringList expectedKeys = keys;
    bool known = false;
    for (const QString& k : keys)
        known = known || sameName(k, key);
    if (!known)
        expectedKeys.append(key);
    FUZZ_CHECK(file.readSectionKeys(section).mid(0, MaxKeys) == expectedKeys.mid(0, MaxKeys));

    // Every other entry reads as before, and no key came or went elsewhere.
    for (const Entry& entry : before) {
        if (sameName(entry.section, section) && sameName(entry.key, key))
            continue;
        const QString now = file.readString(entry.section, entry.key, Absent);
        if (now != entry.value) {
            std::fprintf(stderr, "[%s] %s was \"%s\", now \"%s\" (wrote [%s] %s)\n",
                         qPrintable(entry.section), qPrintable(entry.key), qPrintable(entry.value),
                         qPrintable(now), qPrintable(section), qPrintable(key));
            FUZZ_FAIL("an entry that the write did not name changed its value");
        }
    }
    for (const QString& other : sections) {
        if (sameName(other, section))
            continue;
        std::size_t count = 0;
        for (const Entry& entry : before)
            count += entry.section == other ? 1 : 0;
        FUZZ_CHECK(std::size_t(file.readSectionKeys(other).mid(0, MaxKeys).size()) == count);
    }

    checkFileKept(r.file, written);

    // Writing the value it now reads as leaves the file byte for byte.
    write(file, section, key, read);
    FUZZ_CHECK(readScratchFile(path) == written);
}

// The document holds the bytes of the file written one step at a time and
// reads as a fresh reading of that file does.
void checkSameAsFile(const ProfileDocument& document, ProfileFile& file, bool existed,
                     const QString& section, const QString& key)
{
    const bool exists = QFile::exists(file.path());
    const QByteArray bytes = exists ? readScratchFile(file.path()) : QByteArray();
    FUZZ_CHECK(exists == (existed || document.isModified()));
    if (document.toBytes() != bytes) {
        std::fprintf(stderr, "one by one:\n%s\nin one update:\n%s\n", bytes.constData(),
                     document.toBytes().constData());
        FUZZ_FAIL("the document does not hold the bytes of the file written one by one");
    }
    const ProfileDocument fresh = file.snapshot();
    FUZZ_CHECK(document.readString(section, key, Absent) == fresh.readString(section, key, Absent));
    QStringList sections = sectionNames(bytes).mid(0, 8);
    sections.append(section);
    for (const QString& name : std::as_const(sections)) {
        const QStringList keys = fresh.readSectionKeys(name);
        FUZZ_CHECK(document.readSectionKeys(name) == keys);
        QStringList entryKeys;
        document.forEachEntry(name, [&](QStringView entryKey, const QString& value) {
            entryKeys.append(entryKey.toString());
            FUZZ_CHECK(value == fresh.readString(name, entryKey.toString(), Absent));
        });
        FUZZ_CHECK(entryKeys == keys);
        for (qsizetype i = 0; i < keys.size() && i < 16; ++i)
            FUZZ_CHECK(document.readString(name, keys[i], Absent) ==
                       fresh.readString(name, keys[i], Absent));
    }
}

// Every operation, one by one on one file and in one update of another file
// that starts alike.
void checkSeries(const Request& r, bool absent)
{
    const QString oneByOnePath = scratchFolder() + QStringLiteral("/one-by-one.ini");
    const QString updatedPath = scratchFolder() + QStringLiteral("/updated.ini");
    QFile::remove(oneByOnePath);
    QFile::remove(updatedPath);
    if (!absent) {
        writeScratchFile(oneByOnePath, r.file);
        writeScratchFile(updatedPath, r.file);
    }
    ProfileFile oneByOne(oneByOnePath);
    ProfileFile updated(updatedPath);
    const auto run = [&](ProfileDocument& document) {
        for (std::size_t i = 0; i < r.operations.size(); ++i) {
            const Operation& op = r.operations[i];
            const QByteArray now =
                QFile::exists(oneByOnePath) ? readScratchFile(oneByOnePath) : QByteArray();
            const QString section =
                pick(sectionNames(now), op.section,
                     {QStringLiteral("Options"), QStringLiteral("OPTIONS"),
                      QStringLiteral("Emails"), QStringLiteral("S"), QStringLiteral("[X"),
                      QStringLiteral("A\nB"), QStringLiteral(" T "), QStringLiteral("S]x")});
            const QString key =
                pick(oneByOne.readSectionKeys(section), op.key,
                     {QStringLiteral("Company"), QStringLiteral("company"), QStringLiteral("0"),
                      QStringLiteral("k"), QStringLiteral(";c"), QStringLiteral("[K"),
                      QStringLiteral("a\nb"), QStringLiteral(" k "), QStringLiteral("=v")});
            if (section.contains(QChar(0)) || key.contains(QChar(0)))
                continue;
            if (i > 0 && (op.flags & 0x20) != 0) {
                mustWrite([&] { oneByOne.eraseSection(section); });
                document.eraseSection(section);
            } else {
                const QString value = valueOf(op);
                write(oneByOne, section, key, value);
                document.writeString(section, key, value);
            }
            checkSameAsFile(document, oneByOne, !absent, section, key);
        }
    };
    mustWrite([&] { updated.update(run); });
    FUZZ_CHECK(QFile::exists(updatedPath) == QFile::exists(oneByOnePath));
    if (QFile::exists(updatedPath))
        FUZZ_CHECK(readScratchFile(updatedPath) == readScratchFile(oneByOnePath));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Request r = request(data, size);
    const Operation& first = r.operations.front();
    const bool absent = r.file.isEmpty() && (first.flags & 0x10) != 0;
    checkOneWrite(r, first, absent);
    checkSeries(r, absent);
    return 0;
}
