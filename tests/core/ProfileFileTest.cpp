/*
 * Pins down, byte for byte, how ProfileFile reads and rewrites a settings file of sections and
 * key=value lines. Tables drive the larger tests: a row puts given bytes, or no file, at the
 * fixture's path, runs reads or changes through a fresh ProfileFile, and compares the text read or
 * the bytes left on disk. Two of them also make the same changes by two routes, the longer one
 * step by step and the shorter inside update() on a ProfileDocument, and demand equal bytes and
 * equal reads. The last tests put something unwritable in the way: a folder, a missing folder, a
 * pipe, socket or device, or a tiny tmpfs. Those on a tmpfs skip themselves where it cannot be
 * mounted.
 */
#include "ProfileFile.h"
#include "ErrorOf.h"
#include "TempDir.h"
#include "Tmpfs.h"
#include "UserError.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quillery;
using quillery::test::errorOf;

namespace {

// Byte strings with embedded NULs, which a plain char* would cut short.
QByteArray operator""_qb(const char* bytes, std::size_t size)
{
    // The compiler passes the literal's length without its closing NUL, so "ab\0cd"_qb holds five
    // bytes. Built from the pointer alone it would hold two.
    return QByteArray(bytes, static_cast<qsizetype>(size));
}

// Line ends and odd bytes made visible, so that a failed byte-exact
// comparison shows where the files differ.
std::string escaped(const QByteArray& bytes)
{
    // A line feed comes out as the characters \n followed by a real line break, so the failure
    // message still falls into the file's own lines. A CR LF shows as \r\n at the end of its line,
    // a bare LF as \n.
    std::string text;
    for (const char c : bytes) {
        // Taken as unsigned, the byte 0xfc is 252, fails the printable range and prints as \xfc.
        // Where char is signed it would be -4 and no longer a two-digit value.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n\n";
        else if (byte < 0x20 || byte >= 0x7f)
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0')).toStdString();
        else
            text += c;
    }
    return text;
}

// `text` as Notepad saves it as "Unicode": UTF-16 behind its byte-order
// mark, little-endian unless `bigEndian`.
QByteArray utf16File(QStringView text, bool bigEndian = false)
{
    // The mark is U+FEFF in the file's own byte order, hence fe ff for big-endian and ff fe for
    // little-endian.
    QByteArray bytes = bigEndian ? "\xfe\xff"_qb : "\xff\xfe"_qb;
    // Each QChar is one UTF-16 unit, not one character, so a character beyond U+FFFF needs no
    // special step: U+1F600 arrives as D83D and DE00 and is written little-endian as 3d d8 00 de.
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Both fixtures and the in-place test use this one name, which lets a test compare a folder's
// whole listing with it to find stray files.
const QString FileName = QStringLiteral("settings.INI");

// A folder with a settings file in it, absent unless a test writes it.
class ProfileFileTest : public ::testing::Test {
protected:
    // Rows share one path, so a row without a file has to remove what the row before it left.
    // Removing a file that is not there is harmless, so the result is not looked at.
    void writeFile(const std::optional<QByteArray>& bytes) const
    {
        if (bytes)
            test::writeBytes(m_path, *bytes);
        else
            QFile::remove(m_path);
    }

    // The file's bytes, or nullopt when there is no file.
    [[nodiscard]] std::optional<QByteArray> fileBytes() const
    {
        // Missing and empty are different outcomes here: erasing the only section leaves an empty
        // file, while erasing from an absent file must not create one.
        if (!QFileInfo::exists(m_path))
            return std::nullopt;
        return test::readBytes(m_path);
    }

    // Has to stay above m_path, whose initialiser calls it; members are initialised in the order
    // they are declared.
    const test::TempDir m_dir;
    const QString m_path = m_dir.file(FileName);
};

} // namespace

// Taken together the rows fix the order of the steps on a value: it ends at a NUL, blanks around
// it go, then one matching pair of quotes, and the length limit comes last. A quoted run of 3000 x
// therefore still gives 2047 of them, not 2046.
TEST_F(ProfileFileTest, ReadsValuesByTheFileRules)
{
    // Used as a plain line to be passed over, as a value, and as a header without a closing
    // bracket, so that a fixed line buffer in the reader would show up in each role.
    const QByteArray longLine(100000, 'x');
    const QByteArray emoji = "\xf0\x9f\x98\x80";
    // The limit is 2047 UTF-16 units. After 2045 x an emoji, which takes two units, just fits and
    // is kept whole. After 2046 x it would end at 2048, so the cut falls before it and 2046 units
    // remain, rather than 2047 with half a character at the end.
    const QString x2045(2045, QLatin1Char('x'));
    const QString x2046(2046, QLatin1Char('x'));
    const QString x2047(2047, QLatin1Char('x'));
    // Distinct from every value in the table, so a key that is present but empty, which must give
    // "", cannot be mistaken for an absent one.
    const QString dflt = QStringLiteral("(default)");
    // The encoding belongs to the whole file. A UTF-16 mark decides first, then bytes that are
    // valid UTF-8 throughout read as UTF-8, and anything else reads as Windows-1252. The bytes c3
    // a9 are thus one é in a valid file, but two characters, U+00C3 and U+00A9, as soon as a
    // single \xff stands on another line. A UTF-8 mark is skipped at the start of the file, yet
    // the same three bytes inside a value are part of it.
    const struct {
        const char* name;
        std::optional<QByteArray> file; // nullopt: no file at all
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        {"absent file", std::nullopt, "S", "k", dflt},
        {"empty file", ""_qb, "S", "k", dflt},
        {"absent section", "[T]\r\nk=v\r\n"_qb, "S", "k", dflt},
        {"absent key", "[S]\r\nj=v\r\n"_qb, "S", "k", dflt},
        {"names ignore case", "[OpTions]\r\nCompany=Acme\r\n"_qb, "OPTIONS", "company", "Acme"},
        {"non-ASCII names ignore case", "[\xc3\x9cnits]\r\n\xc3\x84rea=1\r\n"_qb, "\xc3\xbcNITS",
         "\xc3\xa4REA", "1"},
        {"empty value is not the default", "[S]\r\nk=\r\n"_qb, "S", "k", ""},
        {"line without = is a key with an empty value", "[S]\r\n  k  \r\n"_qb, "S", "k", ""},
        {"blanks around key and value dropped", "[S]\r\n \t k \t=  v  w \t\r\n"_qb, "S", "k",
         "v  w"},
        {"blanks around the section name dropped", "  [  S \t]  \r\nk=v\r\n"_qb, "S", "k", "v"},
        {"value keeps later equals signs", "[S]\r\nk = a=b\r\n"_qb, "S", "k", "a=b"},
        {"double quotes dropped", "[S]\r\nk=\" v \"\r\n"_qb, "S", "k", " v "},
        {"single quotes dropped", "[S]\r\nk='v'\r\n"_qb, "S", "k", "v"},
        {"only one pair of quotes dropped", "[S]\r\nk=\"\"v\"\"\r\n"_qb, "S", "k", "\"v\""},
        {"unmatched quotes kept", "[S]\r\nk=\"v'\r\n"_qb, "S", "k", "\"v'"},
        {"quote at one end only kept", "[S]\r\nk=\"v\r\n"_qb, "S", "k", "\"v"},
        {"lone quote kept", "[S]\r\nk=\"\r\n"_qb, "S", "k", "\""},
        {"empty quotes give empty text", "[S]\r\nk=''\r\n"_qb, "S", "k", ""},
        {"value ends at NUL", "[S]\r\nk=ab\0cd\r\nj=2\r\n"_qb, "S", "k", "ab"},
        {"blanks before NUL dropped", "[S]\r\nk=ab \0 cd\r\n"_qb, "S", "k", "ab"},
        {"value cut at 2047", "[S]\r\nk=" + QByteArray(3000, 'x') + "\r\n", "S", "k", x2047},
        {"quotes dropped before the cut", "[S]\r\nk=\"" + QByteArray(3000, 'x') + "\"", "S", "k",
         x2047},
        {"cut keeps a whole surrogate pair", "[S]\r\nk=" + QByteArray(2045, 'x') + emoji + "yy",
         "S", "k", x2045 + QString::fromUtf8(emoji)},
        {"cut never splits a surrogate pair", "[S]\r\nk=" + QByteArray(2046, 'x') + emoji + "yy",
         "S", "k", x2046},
        {"LF file", "[S]\nj=1\nk=v\n"_qb, "S", "k", "v"},
        {"stray CR before the line end", "[S]\r\nk=v\r\r\n"_qb, "S", "k", "v"},
        {"no final line end", "[S]\r\nk=v"_qb, "S", "k", "v"},
        {"missing ] runs to the line end", "[S\r\nk=v\r\n"_qb, "S", "k", "v"},
        {"text after ] ignored", "[S] trailing\r\nk=v\r\n"_qb, "S", "k", "v"},
        {"duplicate section: first counts", "[S]\r\nk=1\r\n[T]\r\n[s]\r\nk=2\r\nj=3\r\n"_qb, "S",
         "k", "1"},
        {"duplicate section: second is not read", "[S]\r\nk=1\r\n[s]\r\nj=3\r\n"_qb, "S", "j",
         dflt},
        {"duplicate key: first counts", "[S]\r\nk=1\r\nK=2\r\n"_qb, "S", "k", "1"},
        {"comment is no entry", "[S]\r\n;k=1\r\n  ; k=2\r\n"_qb, "S", "k", dflt},
        {"entry after a comment", "[S]\r\n;k=1\r\nk=2\r\n"_qb, "S", "k", "2"},
        {"lines before the first header are no entries", "k=1\r\n[S]\r\n"_qb, "S", "k", dflt},
        {"lines before the first header belong to no section", "k=1\r\n[S]\r\n"_qb, "", "k", dflt},
        {"entry of the next section not read", "[S]\r\n\r\n[T]\r\nk=v\r\n"_qb, "S", "k", dflt},
        {"empty key name is no key", "[S]\r\n=v\r\n"_qb, "S", "", dflt},
        {"garbage bytes around", "\x80\xff\xfe[S]\r\n\x81\xfe=\xc3\r\n[S]\r\nk=v\r\n"_qb, "S", "k",
         "v"},
        {"a file that is not UTF-8 reads as Windows-1252", "[S]\r\nk=M\xfcller \x80\x93\x81\r\n"_qb,
         "S", "k", QStringLiteral("M\u00fcller \u20ac\u201c\u0081")},
        {"Windows-1252 names ignore case", "[\xdcnits]\r\n\xc4rea=1\r\n"_qb, "\xc3\xbcNITS",
         "\xc3\xa4REA", "1"},
        {"one invalid byte makes the whole file Windows-1252",
         "[S]\r\nk=caf\xc3\xa9\r\nj=\xff\r\n"_qb, "S", "k", QStringLiteral("caf\u00c3\u00a9")},
        {"byte-order mark before the first section skipped",
         "\xef\xbb\xbf[Options]\r\nCompany=Acme\r\n"_qb, "Options", "Company", "Acme"},
        {"byte-order mark of a value kept", "[S]\r\nk=\xef\xbb\xbfx\r\n"_qb, "S", "k",
         QStringLiteral("\ufeffx")},
        {"line of 100,000 characters", "[S]\r\n" + longLine + "\r\nk=v\r\n", "S", "k", "v"},
        {"value of 100,000 characters", "[S]\r\nk=" + longLine, "S", "k", x2047},
        {"header of 100,000 characters", "[" + longLine + "\r\nk=v\r\n", "S", "k", dflt},
        {"UTF-8 value", "[S]\r\nk=caf\xc3\xa9 \xe2\x82\xac\r\n"_qb, "S", "k",
         "caf\xc3\xa9 \xe2\x82\xac"},
        {"UTF-16 little-endian file", utf16File(u"[Options]\r\nAutoEmail=false\r\n"), "options",
         "AUTOEMAIL", "false"},
        {"UTF-16 big-endian file",
         utf16File(u"[S]\r\nj=1\r\nk=\u0141\u00f3d\u017a \u2615\r\n", true), "S", "k",
         QStringLiteral("\u0141\u00f3d\u017a \u2615")},
        {"UTF-16 file with LF and a character in two halves", utf16File(u"[S]\nk=\U0001F600\n"),
         "S", "k", QStringLiteral("\U0001F600")},
    };
    for (const auto& c : cases) {
        writeFile(c.file);
        const ProfileFile file(m_path);
        // Both sides are compared as UTF-8 std::string, which gtest prints as readable text when a
        // row fails.
        EXPECT_EQ(file.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), dflt)
                      .toStdString(),
                  c.expected.toStdString())
            << c.name;
    }
}

// The rows settle where a write lands. It replaces the first matching key in the first matching
// section, keeping the key's spelling from the file. Without such a key the entry goes after the
// section's last entry, ahead of trailing comments and blank lines. Without such a section a new
// one goes to the end, after one blank line unless the file is empty or already ends in one. New
// lines take the first line end found in the file, or CR LF if there is none.
TEST_F(ProfileFileTest, WritesChangeOnlyTheLinesTheyMust)
{
    using Operation = std::function<void(ProfileFile&)>;
    // Nothing runs yet: the returned function keeps copies of the three pointers, and the row
    // calls it once its file is in place. The pointers must therefore be to string literals, which
    // outlive the table. Text given this way stops at its first NUL.
    const auto write = [](const char* section, const char* key, const char* value) -> Operation {
        return [=](ProfileFile& file) {
            file.writeString(QString::fromUtf8(section), QString::fromUtf8(key),
                             QString::fromUtf8(value));
        };
    };
    const auto erase = [](const char* section) -> Operation {
        return [=](ProfileFile& file) { file.eraseSection(QString::fromUtf8(section)); };
    };
    // Takes its operations by value and captures copies, because the arguments in the table are
    // temporaries. Calls can be nested to chain more than two steps, and they run from left to
    // right.
    const auto both = [](Operation first, Operation second) -> Operation {
        return [=](ProfileFile& file) {
            first(file);
            second(file);
        };
    };
    // Two rules can turn a Windows-1252 file into UTF-8. One is text the code page lacks. The
    // other is less obvious: replacing M\xfcller with Mueller leaves df 85 as the file's only high
    // bytes, and those are also a valid UTF-8 pair. Kept as they are, they would read back next
    // time as the single character U+07C5 instead of the two that were there, so the file is
    // rewritten as c3 9f e2 80 a6.
    const struct {
        const char* name;
        std::optional<QByteArray> before; // nullopt: no file
        Operation operation;
        // Without a value the row demands that no file exists afterwards, which is stricter than
        // an empty one.
        std::optional<QByteArray> after;
    } cases[] = {
        {"replace in place, in the file's spelling, other lines untouched",
         "; top \r\n[S]\r\n  Key =  old ; x\r\n\tother = 1 \r\n\r\n[T]\r\nkey=t\r\n"_qb,
         write("s", "KEY", "new"),
         "; top \r\n[S]\r\nKey=new\r\n\tother = 1 \r\n\r\n[T]\r\nkey=t\r\n"_qb},
        {"replace the first of duplicate keys in the first of duplicate sections",
         "[S]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\n"_qb, write("S", "k", "x"),
         "[S]\r\nk=x\r\nk=2\r\n[S]\r\nk=3\r\n"_qb},
        {"replace a key written without =", "[S]\r\nk\r\n"_qb, write("S", "K", "v"),
         "[S]\r\nk=v\r\n"_qb},
        {"replace under a header missing ]", "[S\r\nk=1\r\n"_qb, write("S", "k", "2"),
         "[S\r\nk=2\r\n"_qb},
        {"replace a last line without line end", "[S]\r\nk=1"_qb, write("S", "k", "2"),
         "[S]\r\nk=2"_qb},
        {"add after the last entry, before comments and blank lines",
         "[A]\r\na=1\r\n; about B\r\n\r\n[B]\r\nb=1\r\n"_qb, write("A", "New", "2"),
         "[A]\r\na=1\r\nNew=2\r\n; about B\r\n\r\n[B]\r\nb=1\r\n"_qb},
        {"add to a section without entries", "[A]\r\n\r\n[B]\r\n"_qb, write("a", "n", "2"),
         "[A]\r\nn=2\r\n\r\n[B]\r\n"_qb},
        {"add to the first of duplicate sections", "[S]\r\na=1\r\n[s]\r\nb=2\r\n"_qb,
         write("S", "b", "3"), "[S]\r\na=1\r\nb=3\r\n[s]\r\nb=2\r\n"_qb},
        {"add keeps a key of the same name before the first header", "k=1\r\n[S]\r\n"_qb,
         write("S", "k", "2"), "k=1\r\n[S]\r\nk=2\r\n"_qb},
        {"add a section after a blank line", "[A]\r\na=1\r\n"_qb, write("B", "b", "2"),
         "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n"_qb},
        {"add a section to a file ending in a blank line", "[A]\r\na=1\r\n\r\n"_qb,
         write("B", "b", "2"), "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n"_qb},
        {"add a section to an empty file", ""_qb, write("B", "b", "2"), "[B]\r\nb=2\r\n"_qb},
        {"create a new file", std::nullopt, write("S", "k", "v"), "[S]\r\nk=v\r\n"_qb},
        {"LF file: add an entry", "[A]\na=1\n\n[B]\n"_qb, write("A", "b", "2"),
         "[A]\na=1\nb=2\n\n[B]\n"_qb},
        {"LF file: add a section", "[A]\na=1\n"_qb, write("B", "b", "2"),
         "[A]\na=1\n\n[B]\nb=2\n"_qb},
        {"the first line end sets the file's line end", "[A]\nx=1\r\n"_qb, write("B", "b", "2"),
         "[A]\nx=1\r\n\n[B]\nb=2\n"_qb},
        {"no final line end: add an entry", "[A]\r\na=1"_qb, write("A", "b", "2"),
         "[A]\r\na=1\r\nb=2\r\n"_qb},
        {"no final line end: add a section", "[A]\na=1"_qb, write("B", "b", "2"),
         "[A]\na=1\n\n[B]\nb=2\n"_qb},
        {"no line end at all gets CR LF", "[A]"_qb, write("A", "k", "v"), "[A]\r\nk=v\r\n"_qb},
        {"line breaks in a value written as blanks", "[S]\r\nk=1\r\n"_qb,
         write("S", "k", "a\r\nb\nc\r\u2028d\u2029"), "[S]\r\nk=a b c  d \r\n"_qb},
        {"each kind of line break alone in a value", "[S]\r\n"_qb,
         [](ProfileFile& file) {
             // CR, LF, U+2028 and U+2029 each become one blank. U+2027, the code point just below
             // them, must pass unchanged, which catches a range that starts one too low. The row
             // before this one covers mixtures, where CR LF counts as a single break but CR
             // followed by U+2028 gives two blanks.
             const char* values[] = {"a\rb", "a\nb", "a\u2028b", "a\u2029b", "a\u2027b"};
             // The index serves as the key, so the expected lines are numbered 0 to 4 and a wrong
             // one points to its break character.
             for (std::size_t i = 0; i < std::size(values); ++i)
                 file.writeString(QStringLiteral("S"), QString::number(i),
                                  QString::fromUtf8(values[i]));
         },
         "[S]\r\n0=a b\r\n1=a b\r\n2=a b\r\n3=a b\r\n4=a\xe2\x80\xa7"
         "b\r\n"_qb},
        {"UTF-8 value and names", ""_qb, write("\xc3\x9c", "\xc3\xa4", "caf\xc3\xa9"),
         "[\xc3\x9c]\r\n\xc3\xa4=caf\xc3\xa9\r\n"_qb},
        {"Windows-1252 file: a new value is written in Windows-1252", "[S]\r\nk=M\xfcller\r\n"_qb,
         write("S", "j", "J\xc3\xbcrgen \xe2\x82\xac"),
         "[S]\r\nk=M\xfcller\r\nj=J\xfcrgen \x80\r\n"_qb},
        {"Windows-1252 file: a character it cannot hold makes the file UTF-8, every other kept",
         "[S]\r\nk=\xfc\r\nj=M\xfcller \x80\r\n"_qb,
         write("S", "k",
               "\xc5\x81\xc3\xb3"
               "d\xc5\xba Caf\xc3\xa9 \xe2\x98\x95"),
         "[S]\r\nk=\xc5\x81\xc3\xb3"
         "d\xc5\xba Caf\xc3\xa9 \xe2\x98\x95\r\n"
         "j=M\xc3\xbcller \xe2\x82\xac\r\n"_qb},
        {"Windows-1252 file: so does a new key or section name it cannot hold",
         "[S]\r\nk=\xfc\0\xe9\r\n"_qb, write("\xe2\x98\x95", "k", "v"),
         "[S]\r\nk=\xc3\xbc\0\xc3\xa9\r\n\r\n[\xe2\x98\x95]\r\nk=v\r\n"_qb},
        {"UTF-16 file: replace, add and erase in UTF-16 with CR LF, one section each",
         utf16File(u"[Options]\r\nCompany=Acme\r\nAutoEmail=false\r\n\r\n[Emails]\r\n0=a@x\r\n"),
         both(both(write("OPTIONS", "company", "\xe2\x98\x95 Ltd"),
                   write("Options", "GoalSales", "5")),
              both(erase("Emails"), write("Emails", "0", "b@x"))),
         utf16File(u"[Options]\r\nCompany=\u2615 Ltd\r\nAutoEmail=false\r\nGoalSales=5\r\n\r\n"
                   u"[Emails]\r\n0=b@x\r\n")},
        {"UTF-16 big-endian file keeps its byte order and its odd last byte",
         utf16File(u"[S]\r\nk=1\r\n", true) + "\x00"_qb, write("T", "\xc3\xbc", "2"),
         utf16File(u"[S]\r\nk=1\r\n\r\n[T]\r\n\u00fc=2\r\n", true) + "\x00"_qb},
        {"UTF-8 file: a new value is written in UTF-8", "[S]\r\nk=caf\xc3\xa9\r\n"_qb,
         write("S", "j", "M\xc3\xbcller"), "[S]\r\nk=caf\xc3\xa9\r\nj=M\xc3\xbcller\r\n"_qb},
        {"a Windows-1252 file that would read as UTF-8 after the write becomes UTF-8",
         "[S]\r\nk=M\xfcller\r\nj=Gru\xdf\x85\r\nz=a\0\xdf\x85\r\n"_qb, write("S", "k", "Mueller"),
         "[S]\r\nk=Mueller\r\nj=Gru\xc3\x9f\xe2\x80\xa6\r\nz=a\0\xc3\x9f\xe2\x80\xa6\r\n"_qb},
        {"an unchanged value keeps its line byte for byte", "[S]\r\n k = \"M\xfcller\" \r\n"_qb,
         write("S", "K", "M\xc3\xbcller"), "[S]\r\n k = \"M\xfcller\" \r\n"_qb},
        {"Windows-1252 entries erased and written again keep their bytes",
         "[Options]\r\nc=1\r\n\r\n[Emails]\r\n0=m\xfcller@x\r\n"_qb,
         both(erase("Emails"), write("Emails", "0", "m\xc3\xbcller@x")),
         "[Options]\r\nc=1\r\n\r\n[Emails]\r\n0=m\xfcller@x\r\n"_qb},
        {"byte-order mark: the first section is found, the mark kept",
         "\xef\xbb\xbf[Options]\r\nCompany=Acme\r\n"_qb, write("Options", "Company", "Bolt"),
         "\xef\xbb\xbf[Options]\r\nCompany=Bolt\r\n"_qb},
        {"byte-order mark: no second section is added",
         "\xef\xbb\xbf[Options]\r\nCompany=Acme\r\n"_qb, write("options", "Goal", "1"),
         "\xef\xbb\xbf[Options]\r\nCompany=Acme\r\nGoal=1\r\n"_qb},
        {"byte-order mark kept when the first section is erased",
         "\xef\xbb\xbf[Emails]\r\n0=a\r\n[Options]\r\nc=1\r\n"_qb, erase("Emails"),
         "\xef\xbb\xbf[Options]\r\nc=1\r\n"_qb},
        {"a value beginning with U+FEFF keeps it", ""_qb,
         [](ProfileFile& file) {
             // Here U+FEFF is data at the start of a value, not a mark at the start of the file.
             // Encoding the value on its own must not swallow it: the bytes ef bb bf have to
             // appear after the equals sign.
             file.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("\ufeffx"));
         },
         "[S]\r\nk=\xef\xbb\xbfx\r\n"_qb},
        {"garbage and NUL bytes elsewhere kept", "\xff\0\r\n[S]\r\nk=1\r\n\x80\x81\r\n"_qb,
         write("S", "k", "2"), "\xff\0\r\n[S]\r\nk=2\r\n\x80\x81\r\n"_qb},
        {"erase every section of the name",
         "; top\r\n[A]\r\na=1\r\n\r\n[E]\r\n0=x\r\n; note\r\n\r\n[B]\r\nb=1\r\n[e]\r\n1=y"_qb,
         erase("E"), "; top\r\n[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n"_qb},
        {"erase the only section", "[E]\r\n0=x\r\n"_qb, erase("E"), ""_qb},
        {"erase and write again keeps the file's shape",
         "[Options]\r\nc=1\r\n\r\n[Emails]\r\n0=a\r\n1=b\r\n"_qb,
         both(erase("Emails"), write("Emails", "0", "c")),
         "[Options]\r\nc=1\r\n\r\n[Emails]\r\n0=c\r\n"_qb},
        {"erase an absent section leaves the file as it was", "[A]\n  a = 1 \r\n\r\n[B"_qb,
         erase("E"), "[A]\n  a = 1 \r\n\r\n[B"_qb},
        {"erase on an absent file creates none", std::nullopt, erase("E"), std::nullopt},
    };
    for (const auto& c : cases) {
        writeFile(c.before);
        // The same object serves all steps of a row, and that matters. Where the Windows-1252
        // [Emails] section is erased and written again, the file in between is pure ASCII and its
        // bytes no longer tell the encoding, yet the row expects \xfc for the new ü. What the
        // first step saw has to outlast it.
        ProfileFile file(m_path);
        c.operation(file);
        // Read straight from disk, not through ProfileFile, so that a reading error cannot hide a
        // matching writing error.
        const std::optional<QByteArray> after = fileBytes();
        // Has to be an ASSERT: the comparison below dereferences both optionals, which is valid
        // only when the two agree. A mismatch ends the whole test, including the rows still to
        // come.
        ASSERT_EQ(after.has_value(), c.after.has_value()) << c.name;
        if (after) {
            EXPECT_EQ(escaped(*after), escaped(*c.after)) << c.name;
        }
    }
}

TEST_F(ProfileFileTest, OneUpdateLeavesWhatTheSameChangesLeaveOneByOne)
{
    // Holds one step as plain data rather than as a function, so that the same list can be applied
    // to a ProfileFile and to a ProfileDocument.
    struct Change {
        const char* section;
        const char* key; // nullptr: erase the section
        const char* value;
    };
    // The target is generic because both classes offer eraseSection and writeString with the same
    // arguments. For an erasure the value is not touched, so it may be null as well.
    const auto apply = [](const Change& change, auto& target) {
        const QString section = QString::fromUtf8(change.section);
        if (change.key == nullptr)
            target.eraseSection(section);
        else
            target.writeString(section, QString::fromUtf8(change.key),
                               QString::fromUtf8(change.value));
    };
    // Order matters within a row, since encoding and line end are settled anew after each change.
    // With \xff and c3 a9 in a Windows-1252 file, writing k=x first removes the \xff; the rest is
    // valid UTF-8, so the file is converted and the following ü becomes c3 bc. Writing the ü first
    // puts in \xfc, which is not valid UTF-8, so the file stays Windows-1252 after the \xff has
    // gone. An update that decided once at its end could not tell the two apart.
    const struct {
        const char* name;
        std::optional<QByteArray> before; // nullopt: no file
        std::vector<Change> changes;
        // In the last row the written text changes the structure. Key "[K" gives the line "[K=v",
        // which reads back as a header named K=v and ends section S there, so later entries go
        // above it. Key "a\nb" gives two lines, a key a without a value and b=w; the write to a
        // then replaces the first of them and keeps its LF.
        QByteArray after;
        // May name an erased section, as E in the line-end row, whose key list then has to come
        // back empty.
        std::vector<const char*> sections; // read back after the changes
    } cases[] = {
        {"duplicate sections and keys in mixed case",
         "[Options]\r\nCompany=A\r\ncompany=B\r\n[options]\r\nGoal=1\r\n"
         "[Emails]\r\n0=x\r\n[EMAILS]\r\n1=y\r\n"_qb,
         {{"OPTIONS", "COMPANY", "Acme"},
          {"options", "Goal", "2"},
          {"emails", nullptr, nullptr},
          {"Emails", "0", "a@x"},
          {"Emails", "1", "b@x"}},
         "[Options]\r\nCompany=Acme\r\ncompany=B\r\nGoal=2\r\n[options]\r\nGoal=1\r\n"
         "\r\n[Emails]\r\n0=a@x\r\n1=b@x\r\n"_qb,
         {"Options", "Emails"}},
        {"a Windows-1252 file that one write makes UTF-8 takes the next in UTF-8",
         "[S]\r\nk=\xff\r\nj=caf\xc3\xa9\r\n"_qb,
         {{"S", "k", "x"}, {"S", "m", "\xc3\xbc"}},
         "[S]\r\nk=x\r\nj=caf\xc3\x83\xc2\xa9\r\nm=\xc3\xbc\r\n"_qb,
         {"S"}},
        {"the same writes the other way round keep the file Windows-1252",
         "[S]\r\nk=\xff\r\nj=caf\xc3\xa9\r\n"_qb,
         {{"S", "m", "\xc3\xbc"}, {"S", "k", "x"}},
         "[S]\r\nk=x\r\nj=caf\xc3\xa9\r\nm=\xfc\r\n"_qb,
         {"S"}},
        {"byte-order mark and LF kept when a section is erased and written again",
         "\xef\xbb\xbf[Options]\nCompany=M\xfcller\n\n[Emails]\n0=a\n1=b\n"_qb,
         {{"Options", "Company", "M\xc3\xbcller"},
          {"Emails", nullptr, nullptr},
          {"Emails", "0", "\xc3\xbc@x"}},
         "\xef\xbb\xbf[Options]\nCompany=M\xfcller\n\n[Emails]\n0=\xfc@x\n"_qb,
         {"Options", "Emails"}},
        {"erasing the first section hands the file's line end to the next line",
         "[E]\n0=x\r\n[A]\r\na=1\r\n"_qb,
         {{"E", nullptr, nullptr}, {"B", "b", "2"}},
         "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n"_qb,
         {"A", "B", "E"}},
        {"LF file without a last line end",
         "[A]\na=1"_qb,
         {{"A", "b", "2"}, {"C", "c", "3"}},
         "[A]\na=1\nb=2\n\n[C]\nc=3\n"_qb,
         {"A", "C"}},
        {"no file: an erasure creates none, the first write does",
         std::nullopt,
         {{"Emails", nullptr, nullptr}, {"Options", "Company", "Acme"}, {"Emails", "0", "a@x"}},
         "[Options]\r\nCompany=Acme\r\n\r\n[Emails]\r\n0=a@x\r\n"_qb,
         {"Options", "Emails"}},
        {"a quoted value that reads as written keeps its line",
         "[S]\r\nk = \"v\" \r\nq='w'\r\n"_qb,
         {{"S", "k", "v"}, {"S", "q", "x"}},
         "[S]\r\nk = \"v\" \r\nq=x\r\n"_qb,
         {"S"}},
        {"keys that the file reads back as a header or as two lines",
         "[S]\r\nk=1\r\n\r\n[T]\r\nt=1\r\n"_qb,
         {{"S", "[K", "v"}, {"S", "k", "2"}, {"S", "a\nb", "w"}, {"S", "a", "x"}},
         "[S]\r\nk=2\r\na=x\nb=w\r\n[K=v\r\n\r\n[T]\r\nt=1\r\n"_qb,
         {"S", "K=v", "T"}},
    };
    using Reads = std::vector<std::pair<QStringList, QStringList>>; // keys, values
    // Works on a ProfileFile, on the document inside an update and on a snapshot, which share the
    // two read methods. Keys and values are kept side by side, so a difference in either fails the
    // comparison.
    const auto readsOf = [](const auto& source, const std::vector<const char*>& sections) {
        Reads reads;
        for (const char* section : sections) {
            const QString name = QString::fromUtf8(section);
            const QStringList keys = source.readSectionKeys(name);
            QStringList values;
            // Each key comes from the list just read, so "(absent)" can turn up only if
            // readSectionKeys names a key that readString does not find.
            for (const QString& key : keys)
                values.append(source.readString(name, key, QStringLiteral("(absent)")));
            reads.emplace_back(keys, values);
        }
        return reads;
    };
    for (const auto& c : cases) {
        writeFile(c.before);
        ProfileFile oneByOne(m_path);
        for (const Change& change : c.changes)
            apply(change, oneByOne);
        EXPECT_EQ(escaped(fileBytes().value_or("(no file)")), escaped(c.after))
            << c.name << ", one by one";
        const Reads expected = readsOf(oneByOne, c.sections);

        // Puts the starting bytes back, since the first route has already changed the file.
        writeFile(c.before);
        ProfileFile file(m_path);
        Reads inMemory;
        file.update([&](ProfileDocument& document) {
            for (const Change& change : c.changes)
                apply(change, document);
            // Must be read inside the callback, where the document is in scope. It shows that
            // changes are visible to reads within the same update.
            inMemory = readsOf(document, c.sections);
        });
        EXPECT_EQ(escaped(fileBytes().value_or("(no file)")), escaped(c.after))
            << c.name << ", in one update";
        EXPECT_EQ(inMemory, expected) << c.name;
        EXPECT_EQ(readsOf(file.snapshot(), c.sections), expected) << c.name;
    }
}

// A list written at once (the recipients) goes through the same steps as
// its erasure and the write of each value under its number: the same bytes,
// the same encoding, and a document that reads and takes later writes alike.
TEST_F(ProfileFileTest, AListWrittenAtOnceLeavesWhatItsErasureAndWritesLeave)
{
    // The two code page rows show why the list cannot be encoded in one piece. Erasing [Emails]
    // removes the \xff, but the file still counts as Windows-1252. The value Ã© then becomes c3
    // a9, which is valid UTF-8, so the file switches and the next value, é, is written as c3 a9 in
    // UTF-8. In the other order é becomes e9, which is not valid UTF-8 there, and the file stays
    // as it was.
    const struct {
        const char* name;
        std::optional<QByteArray> before; // nullopt: no file
        const char* section;
        // Byte arrays rather than char pointers, because one value contains a zero: x\0y has to
        // arrive with all three bytes.
        std::vector<QByteArray> values; // UTF-8
    } cases[] = {
        {"a list between sections, blank lines and a comment after it",
         "[Options]\r\nA=1\r\n\r\n[Emails]\r\n0=old\r\n;kept\r\n\r\n[Z]\r\nz=1\r\n"_qb,
         "Emails",
         {"a@x", "b@x", "c@x"}},
        {"an ASCII file last seen as Windows-1252 turned UTF-8 by its first value",
         "[Emails]\r\n0=\xff\r\n"_qb,
         "Emails",
         {"\xc3\x83\xc2\xa9", "\xc3\xa9"}},
        {"the same values the other way round keep it Windows-1252",
         "[Emails]\r\n0=\xff\r\n"_qb,
         "Emails",
         {"\xc3\xa9", "\xc3\x83\xc2\xa9"}},
        {"a value the code page lacks", "[S]\r\nk=caf\xe9\r\n"_qb, "Emails", {"a", "\xe2\x98\x95"}},
        {"line breaks and a zero in values", "[Emails]\n0=x\n"_qb, "Emails", {"a\r\nb", "x\0y"_qb}},
        {"a section name that reads back otherwise", "[A]\r\n"_qb, "E\nmails", {"a", "b", "c"}},
        {"a section name with blanks", "[A]\r\n"_qb, " Emails ", {"a", "b"}},
        {"an empty list erases the section", "[Emails]\r\n0=a\r\n[B]\r\n"_qb, "Emails", {}},
        {"no file", std::nullopt, "Emails", {"a", "b"}},
        {"UTF-16",
         "\xff\xfe[\0E\0]\0\r\0\n\0"
         "0\0=\0x\0\r\0\n\0"_qb,
         "E",
         {"a", "\xc3\xbc"}},
    };
    // Run at the end of both routes, inside the same update, so its writes are part of the bytes
    // compared later. It would expose a document whose text is right but whose record of sections
    // and keys is stale.
    const auto afterwards = [](ProfileDocument& document, const QString& section) {
        // Later reads and writes find the list's keys.
        QStringList reads = document.readSectionKeys(section);
        // With fewer than two values there is no key 1; the read then gives "-" and the write
        // below adds the key instead of replacing it. After the empty list that write has to
        // create the section again.
        reads.append(document.readString(section, QStringLiteral("1"), QStringLiteral("-")));
        document.writeString(section, QStringLiteral("1"), QStringLiteral("changed"));
        document.writeString(section, QStringLiteral("new"), QStringLiteral("n"));
        reads += document.readSectionKeys(section);
        return reads;
    };
    for (const auto& c : cases) {
        const QString section = QString::fromUtf8(c.section);
        QStringList values;
        for (const QByteArray& value : c.values)
            values.append(QString::fromUtf8(value));

        writeFile(c.before);
        ProfileFile stepByStep(m_path);
        QStringList expectedReads;
        stepByStep.update([&](ProfileDocument& document) {
            // The erasure comes first so that old entries go even where the new list is shorter
            // than the old one.
            document.eraseSection(section);
            // Keys are the decimal positions from 0, so {"a", "b"} becomes 0=a and 1=b. This is
            // the numbering writeList has to match.
            for (qsizetype i = 0; i < values.size(); ++i)
                document.writeString(section, QString::number(i), values.at(i));
            expectedReads = afterwards(document, section);
        });
        // Unlike the table above, this one spells out no result: the step-by-step route, tested on
        // its own elsewhere, supplies it.
        const QByteArray expected = fileBytes().value_or("(no file)");

        writeFile(c.before);
        ProfileFile atOnce(m_path);
        QStringList reads;
        atOnce.update([&](ProfileDocument& document) {
            document.writeList(section, values);
            reads = afterwards(document, section);
        });
        EXPECT_EQ(escaped(fileBytes().value_or("(no file)")), escaped(expected)) << c.name;
        EXPECT_EQ(reads, expectedReads) << c.name;
    }
}

TEST_F(ProfileFileTest, WrittenValuesReadBackAndEveryReadSeesTheFile)
{
    ProfileFile writer(m_path);
    // Created before the file exists and kept throughout, so each later read shows whether the
    // object clings to an earlier state.
    const ProfileFile reader(m_path);
    EXPECT_EQ(reader.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("none")),
              QStringLiteral("none"));

    writer.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(reader.readString(QStringLiteral("s"), QStringLiteral("K"), QString()),
              QStringLiteral("caf\u00e9"));

    // Goes past both objects, as another program would. The reader has to give the new text, not
    // the one the writer stored.
    test::writeBytes(m_path, "[S]\r\nk=changed outside\r\n");
    EXPECT_EQ(reader.readString(QStringLiteral("S"), QStringLiteral("k"), QString()),
              QStringLiteral("changed outside"));
    EXPECT_EQ(reader.readSectionKeys(QStringLiteral("S")), QStringList{QStringLiteral("k")});
}

TEST_F(ProfileFileTest, SectionKeysComeInFileOrderEachOnce)
{
    test::writeBytes(m_path, "k=before\r\n"
                             "[E]\r\n"
                             "2=a\r\n"
                             "0 = b\r\n"
                             "; 5=c\r\n"
                             "\r\n"
                             "Name\r\n"
                             "=anonymous\r\n"
                             "2=d\r\n"
                             "nAME=e\r\n"
                             "\xc3\x9c=f\r\n"
                             "\xc3\xbc=g\r\n"
                             "[F]\r\n"
                             "f=1\r\n"
                             "[e]\r\n"
                             "9=z\r\n");
    const ProfileFile file(m_path);
    // Key 2 is listed once despite its second line, and nAME and ü fall together with Name and Ü,
    // whose first spelling stays. The comment, the blank line and the entry without a name give
    // nothing. Key k stands before any header, and 9 belongs to the second section of that name,
    // which is not read.
    EXPECT_EQ(file.readSectionKeys(QStringLiteral("e")),
              (QStringList{QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("Name"),
                           QStringLiteral("\u00dc")}));
    // A missing section and a missing file both give an empty list, not an error.
    EXPECT_EQ(file.readSectionKeys(QStringLiteral("G")), QStringList());
    const ProfileFile absent(m_dir.file(QStringLiteral("absent.INI")));
    EXPECT_EQ(absent.readSectionKeys(QStringLiteral("E")), QStringList());
}

TEST_F(ProfileFileTest, RefusedWritesRaiseUnableToWrite)
{
    // Bears a settings file's name but is a folder, so it exists and yet can be neither read nor
    // written as a file.
    const QString folder = m_dir.file(QStringLiteral("folder.INI"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.INI")));
    const QString inMissingFolder = m_dir.file(QStringLiteral("nowhere/settings.INI"));
    const auto message = [](const QString& path) {
        return "Unable to write to " + path.toStdString();
    };

    ProfileFile onFolder(folder);
    EXPECT_EQ(onFolder.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(onFolder.readSectionKeys(QStringLiteral("S")), QStringList());
    // errorOf hands back the text of the error raised, or "(no error)". The empty braces make an
    // empty value, so the refusal does not depend on what is written.
    EXPECT_EQ(errorOf([&] { onFolder.writeString(QStringLiteral("S"), QStringLiteral("k"), {}); }),
              message(folder));
    // An erasure is refused here as well, although reading finds no section. A path that is
    // occupied by something else differs from one with nothing there, for which the erasure
    // further down succeeds.
    EXPECT_EQ(errorOf([&] { onFolder.eraseSection(QStringLiteral("S")); }), message(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    ProfileFile inNowhere(inMissingFolder);
    EXPECT_EQ(errorOf([&] { inNowhere.writeString(QStringLiteral("S"), QStringLiteral("k"), {}); }),
              message(inMissingFolder));
    // There is no file, so there is nothing to erase and no write to fail.
    EXPECT_EQ(errorOf([&] { inNowhere.eraseSection(QStringLiteral("S")); }), "(no error)");
    // Neither the refused write nor the erasure may create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(QStringLiteral("nowhere"))));
}

namespace {

// Every name in `folder`, so that a test sees a temporary file left behind.
QStringList namesIn(const QString& folder)
{
    // Hidden takes in names that begin with a dot, and System takes in entries such as pipes,
    // sockets and broken links. Leaving out "." and ".." allows an exact comparison with a list of
    // one name.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The \xfc makes this a Windows-1252 file, so an unwanted conversion to UTF-8 would also show in
// the byte comparison.
const QByteArray Settings = "[Options]\r\nCompany=M\xfcller\r\n"_qb;

} // namespace

// A 16 KB disk holding a settings file of 6 KB: a rewrite that makes it
// larger needs room beside it that the disk has not.
class ProfileFileOnAFullDisk : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests themselves need not
    // ask whether the disk is there.
    void SetUp() override
    {
        if (!m_disk.isMounted())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        test::writeBytes(m_path, m_before);
    }

    // Checks the folder as well as the bytes: a refused write that left its temporary file behind
    // would keep taking up room on a full disk.
    void expectFileAsItWas() const
    {
        EXPECT_EQ(test::readBytes(m_path), m_before);
        EXPECT_EQ(namesIn(m_disk.path()), QStringList{FileName}) << "no temporary file left";
    }

    // The order of these members counts: the path is built from the disk, and the expected message
    // from the path.
    const test::Tmpfs m_disk{QStringLiteral("size=16k")};
    const QString m_path = m_disk.file(FileName);
    // Comes to 27 + 6 + 6000 + 2 = 6035 bytes, which leaves about 10 KB of the 16384 free. A
    // second copy of similar size fits, a much larger one does not.
    const QByteArray m_before = Settings + "Notes=" + QByteArray(6000, 'n') + "\r\n";
    const std::string m_refused = "Unable to write to " + m_path.toStdString();
};

TEST_F(ProfileFileOnAFullDisk, AWriteLeavesTheFileAsItWasAndNoTemporaryFile)
{
    ProfileFile file(m_path);
    // The added line takes 5 + 9000 + 2 bytes, so the new file would have 15042. That is less than
    // the disk holds, but not next to the old 6035, and the old file must survive until the new
    // one is complete.
    EXPECT_EQ(errorOf([&] {
                  file.writeString(QStringLiteral("Options"), QStringLiteral("More"),
                                   QString(9000, QLatin1Char('m')));
              }),
              m_refused);
    expectFileAsItWas();
}

TEST_F(ProfileFileOnAFullDisk, AnUpdateWritesNoneOfItsChanges)
{
    ProfileFile file(m_path);
    // With Acme alone the new file has 6033 bytes and would fit beside the old one. Were each
    // change written as it is made, Company would already be altered when the second one fails;
    // the update has to be written as a whole or not at all.
    EXPECT_EQ(errorOf([&] {
                  file.update([](ProfileDocument& document) {
                      // Fits on its own; the next change does not.
                      document.writeString(QStringLiteral("Options"), QStringLiteral("Company"),
                                           QStringLiteral("Acme"));
                      document.writeString(QStringLiteral("Options"), QStringLiteral("More"),
                                           QString(9000, QLatin1Char('m')));
                  });
              }),
              m_refused);
    expectFileAsItWas();
}

TEST(ProfileFileOnDisk, AFolderThatTakesNoNewFileIsWrittenInPlaceAndNeverLeftHalfWritten)
{
    // Room for the folder and one file: no temporary file can be made.
    test::Tmpfs disk(QStringLiteral("size=16k,nr_inodes=2"));
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString path = disk.file(FileName);
    // Takes the last inode, so from here on no other file can be created on this disk.
    test::writeBytes(path, Settings);
    ProfileFile file(path);

    // The new content is shorter than the old, so it fits. This shows that the lack of a temporary
    // file alone is no reason to refuse a write.
    file.writeString(QStringLiteral("Options"), QStringLiteral("Company"), QStringLiteral("Acme"));
    EXPECT_EQ(test::readBytes(path), "[Options]\r\nCompany=Acme\r\n"_qb);

    const QByteArray before = test::readBytes(path);
    // 40000 characters exceed the whole disk, so writing in place has to fail too. The old bytes
    // must still be there afterwards, which a writer that emptied the file before finding out
    // could not ensure.
    EXPECT_EQ(errorOf([&] {
                  file.writeString(QStringLiteral("Options"), QStringLiteral("Notes"),
                                   QString(40000, QLatin1Char('n')));
              }),
              "Unable to write to " + path.toStdString());
    EXPECT_EQ(test::readBytes(path), before);
    EXPECT_EQ(namesIn(disk.path()), QStringList{FileName});
}

// Reading such a path like a regular file could hang the program: opening a pipe waits for a
// writer, and /dev/zero has no end. A failure here may therefore appear as a test that does not
// finish.
TEST(ProfileFileOnDisk, APipeSocketOrDeviceInTheFilesPlaceReadsAsNoFile)
{
    const test::TempDir dir;
    const QString fifo = dir.file(QStringLiteral("fifo.INI"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.file(QStringLiteral("device.INI"));
    // A link to the device will do, since creating a device node would need root.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString socketPath = dir.file(QStringLiteral("socket.INI"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // sun_path is a fixed array, and a long temporary path could overrun it. Strictly less leaves
    // at least one byte of the zeroed structure after the name to terminate it.
    ASSERT_LT(socketName.size(), qsizetype(sizeof address.sun_path));
    std::copy(socketName.begin(), socketName.end(), address.sun_path);
    // Binding is what creates the socket's entry in the folder, so the path exists when the loop
    // gets to it.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::listen(listener, 1);

    for (const QString& path : {fifo, device, socketPath}) {
        ProfileFile file(path);
        EXPECT_EQ(file.readString(QStringLiteral("Options"), QStringLiteral("Company"),
                                  QStringLiteral("Harnock")),
                  QStringLiteral("Harnock"))
            << path.toStdString();
        EXPECT_EQ(file.readSectionKeys(QStringLiteral("Emails")), QStringList())
            << path.toStdString();
        // Reading as no file does not make the path free to write: the write must be refused, not
        // replace the pipe, device or socket with a regular file.
        EXPECT_EQ(errorOf([&] {
                      file.writeString(QStringLiteral("Options"), QStringLiteral("Company"),
                                       QStringLiteral("Acme"));
                  }),
                  "Unable to write to " + path.toStdString());
    }
    ::close(listener);
    // symLinkTarget gives an empty string for anything but a link, so this fails if a write put a
    // new file in the link's place.
    EXPECT_EQ(QFileInfo(device).symLinkTarget(), QStringLiteral("/dev/zero"));
}
