/*
 * Checks how a mail's text is made ready for sending: the quoted-printable encoding of a line, the
 * choice of encoding and charset for a body, and the lines as they go into DATA. Short lines are
 * compared with exact output. Long ones may break in more than one right place, so they are
 * checked against the format's rules by isQuotedPrintable() and then decoded back. The last test
 * puts splitting, encoding and dot-stuffing together, where their order shows.
 */
#include "MailBody.h"
#include "MimeDecoding.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace quillery;
using test::crlfLines;
using test::decodeQuotedPrintable;

namespace {

// Whether `encoded` keeps the rules of quoted-printable output: lines of at
// most 76 characters, printable ASCII alone, no blank at a line's end, and
// "=" only as a soft break or before two upper-case hex digits.
::testing::AssertionResult isQuotedPrintable(const QByteArray& encoded)
{
    const QByteArrayList lines = crlfLines(encoded);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray& line = lines[n];
        // The 76 characters include the "=" of a soft break, so a broken line carries at most 75
        // of its own.
        if (line.size() > 76)
            return ::testing::AssertionFailure() << "line " << n << " has " << line.size();
        if (line.endsWith(' ') || line.endsWith('\t'))
            return ::testing::AssertionFailure() << "line " << n << " ends in a blank";
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // Where char is signed, bytes from 128 up are negative and caught by c < 33; where it
            // is unsigned, c > 126 catches them.
            if (c != ' ' && c != '\t' && (c < 33 || c > 126))
                return ::testing::AssertionFailure() << "line " << n << " holds byte " << int(c);
            if (c != '=')
                continue;
            // A soft break joins its line to the next, so a "=" that ends the last line is an
            // error.
            const bool softBreak = i + 1 == line.size() && n + 1 < lines.size();
            // Near the line's end mid() gives fewer than two characters, so the size is checked
            // before hex[0] and hex[1] are read.
            const QByteArray hex = line.mid(i + 1, 2);
            static const QByteArray digits = "0123456789ABCDEF";
            const bool escape =
                hex.size() == 2 && digits.contains(hex[0]) && digits.contains(hex[1]);
            if (!softBreak && !escape)
                return ::testing::AssertionFailure() << "a bare \"=\" in line " << n;
        }
    }
    return ::testing::AssertionSuccess();
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

} // namespace

TEST(MailBody, QuotedPrintableEncodesWhatWouldNotPassAsItStands)
{
    // Some literals are split because a hex escape swallows every hex digit after it, and the "e"
    // following \x9f is one. The case with a NUL states its length, 13, since a plain literal
    // would be cut at the NUL. Blanks are escaped only at a line's end, where mail systems may
    // strip them; inside a line they stay.
    const struct {
        QByteArray line;
        QByteArray encoded;
    } cases[] = {
        {"Topics: Budget, Sales & Safety (Q3) ~100%", "Topics: Budget, Sales & Safety (Q3) ~100%"},
        {"a=b", "a=3Db"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
         "Gr=C3=BC=C3=9Fe"},
        {"M\xfcller \x80", "M=FCller =80"},
        {"trailing blank ", "trailing blank=20"},
        {"trailing tab\t", "trailing tab=09"},
        {"inner \t blanks", "inner \t blanks"},
        {QByteArray("nul\0esc\x1b del\x7f", 13), "nul=00esc=1B del=7F"},
        {"", ""},
        {" ", "=20"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quotedPrintableLine(c.line).toStdString(), c.encoded.toStdString())
            << c.line.toStdString();
    }
}

// Long lines break into lines of at most 76 characters that decode to the
// line, byte for byte, wherever the breaks fall: between escapes, before a
// blank, at the very end.
TEST(MailBody, QuotedPrintableLinesAreShortAndDecodeToTheLine)
{
    // The sizes sit at the edges: 76 characters fit one line, while 77 need a soft break. 200 "="
    // become 600 characters, of which a line holds 25 escapes, 75 characters, plus its "=". After
    // 74 "x" the escape "=3D" would reach column 77, so it has to move whole to the next line.
    const struct {
        const char* name;
        QByteArray line;
    } cases[] = {
        {"a minutes paragraph typed without Enter",
         QByteArray("Production stopped twice on line 3; ").repeated(40)},
        {"76 characters", QByteArray(76, 'x')},
        {"77 characters", QByteArray(77, 'x')},
        {"escapes only", QByteArray(200, '=')},
        {"an escape at the last place of a line", QByteArray(74, 'x') + "=" + QByteArray(10, 'y')},
        {"blanks where lines break", QByteArray("x ").repeated(300) + " "},
        {"UTF-8 text", QByteArray("Gr\xc3\xbc\xc3\x9f"
                                  "e aus K\xc3\xb6ln. ")
                           .repeated(60)},
        {"every byte", randomBytes(3000, 7)},
    };
    for (const auto& c : cases) {
        const QByteArray encoded = quotedPrintableLine(c.line);
        // Both checks are needed: a line left unbroken would still decode, and well-formed lines
        // could have lost a byte.
        EXPECT_TRUE(isQuotedPrintable(encoded)) << c.name;
        EXPECT_EQ(decodeQuotedPrintable(encoded), c.line) << c.name;
    }
}

// Quoted-printable is chosen by the longest line as it goes into DATA, and
// the charset by the minutes file's rule over the whole body.
TEST(MailBody, TheFormFollowsTheLongestLineAndTheBytesAbove127)
{
    // The limit is 998 octets without the line end. "." and 997 "a" are 998, but the dot doubled
    // in DATA makes 999, hence too long. Three pieces of 900 in one entry pass, because each piece
    // counts alone. One line that is not UTF-8 turns the whole body to Windows-1252, and the bytes
    // C3 and A9 do not make a character across a line end.
    const struct {
        const char* name;
        QByteArrayList body;
        bool nonAscii;
        bool tooLong;
        TextEncoding encoding;
    } cases[] = {
        {"short ASCII lines", {"Topics: Budget", "", ".dot"}, false, false, TextEncoding::Utf8},
        {"998 octets", {QByteArray(998, 'a')}, false, false, TextEncoding::Utf8},
        {"999 octets", {"x", QByteArray(999, 'a')}, false, true, TextEncoding::Utf8},
        {"998 octets and a dot in front in DATA",
         {'.' + QByteArray(997, 'a')},
         false,
         true,
         TextEncoding::Utf8},
        {"long, but short pieces between line ends",
         {QByteArray(900, 'a') + "\r\n" + QByteArray(900, 'b') + "\n" + QByteArray(900, 'c')},
         false,
         false,
         TextEncoding::Utf8},
        {"UTF-8",
         {"Gr\xc3\xbc\xc3\x9f"
          "e"},
         true,
         false,
         TextEncoding::Utf8},
        {"Windows-1252",
         {"Gr\xfc\xdf"
          "e"},
         true,
         false,
         TextEncoding::Windows1252},
        {"UTF-8 in one line, not in another",
         {"\xc3\xa9t\xc3\xa9", "\xe9t\xe9"},
         true,
         false,
         TextEncoding::Windows1252},
        {"a character cut by a line end is none",
         {"cut \xc3", "\xa9 here"},
         true,
         false,
         TextEncoding::Windows1252},
        {"long and UTF-8", {QByteArray("\xc3\xa9").repeated(600)}, true, true, TextEncoding::Utf8},
    };
    for (const auto& c : cases) {
        const MailBodyForm form = mailBodyForm(c.body);
        EXPECT_EQ(form.nonAscii, c.nonAscii) << c.name;
        EXPECT_EQ(form.tooLong, c.tooLong) << c.name;
        // A pure ASCII body is sent without a charset, so its encoding is not compared.
        if (c.nonAscii) {
            EXPECT_EQ(form.encoding, c.encoding) << c.name;
        }
        EXPECT_EQ(form.quotedPrintable(), c.tooLong) << c.name;
        // Length outranks the charset: a long non-ASCII body goes as quoted-printable, so the two
        // forms never hold together.
        EXPECT_EQ(form.eightBit(), c.nonAscii && !c.tooLong) << c.name;
    }
}

// In DATA, every line of quoted-printable text that starts with "." gets
// another, and the pieces of a line between its line ends are lines of
// their own, each encoded alone.
TEST(MailBody, QuotedPrintableDataLinesAreSplitAndStuffed)
{
    MailBodyForm form;
    // Setting this flag by hand is enough to turn on quoted-printable, however short the lines
    // are.
    form.tooLong = true;
    QByteArray data;
    // 75 "x" and the "=" of a soft break fill 76 characters, so the break falls right before the
    // dot, which then starts a line and is doubled. Stuffing therefore has to follow the breaking
    // of lines. CR LF and a lone CR both end a piece, and each piece's last blank is escaped:
    // "second = 2 " becomes "second =3D 2=20".
    appendDataLines(data, QByteArray(75, 'x') + ".after a soft break\r\n.first\rsecond = 2 ", form);
    appendDataLines(data, ".", form);
    // An empty line still has to produce its CR LF, or blank lines would vanish from the text.
    appendDataLines(data, "", form);
    EXPECT_EQ(data.toStdString(), std::string(75, 'x') + "=\r\n"
                                                         "..after a soft break\r\n"
                                                         "..first\r\n"
                                                         "second =3D 2=20\r\n"
                                                         "..\r\n"
                                                         "\r\n");
}
