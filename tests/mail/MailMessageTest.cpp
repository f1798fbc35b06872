/*
 * Checks the header lines of a mail and the pieces they are made from: the address inside a sender
 * or recipient value, the subject used for a blank one, the date and the Message-ID. The small
 * functions are run against tables of values. The header tests fill a MailMessage and pass it
 * through headersOf() with a fixed date and id, so that plain headers can be compared byte for
 * byte. Where folding and encoded words allow several right forms, keepsTheLineLimits() judges the
 * raw lines and shownHeader() undoes the coding, so that the text a reader sees is compared
 * instead.
 */
#include "MailMessage.h"
#include "MimeDecoding.h"
#include "QtPrinters.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quillery;

TEST(MailMessage, TheAddressOfASenderOrRecipientValue)
{
    // A value that ends in ">" yields what stands between the angle brackets, without outer
    // blanks; brackets inside a quoted name must not be mistaken for the address's. One that ends
    // in ")" yields what precedes the comment, and comments may nest. "Ann <>" gives an empty
    // address, not the whole value. A closing sign without its opening one, or text after it, is
    // no such form.
    const struct {
        const char* value;
        const char* address;
    } cases[] = {
        {"ann@a.example", "ann@a.example"},
        {"Ann Lee <ann@a.example>", "ann@a.example"},
        {"Ann Lee < ann@a.example >", "ann@a.example"},
        {"<ann@a.example>", "ann@a.example"},
        {"\"Lee <Ann>\" <ann@a.example>", "ann@a.example"},
        {"ann@a.example (Ann Lee)", "ann@a.example"},
        {"  ann@a.example  (Ann (the keeper))", "ann@a.example"},
        {"Ann <>", ""},
        // Anything else is taken whole, blanks included.
        {" ann@a.example ", " ann@a.example "},
        {"ann@a.example>", "ann@a.example>"},
        {"ann@a.example)", "ann@a.example)"},
        {"Ann <ann@a.example> later", "Ann <ann@a.example> later"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mailAddressOf(QString::fromUtf8(c.value)), QString::fromUtf8(c.address))
            << c.value;
}

TEST(MailMessage, ABlankSubjectBecomesNone)
{
    EXPECT_EQ(effectiveSubject(QString()), QStringLiteral("None"));
    EXPECT_EQ(effectiveSubject(QStringLiteral(" \t ")), QStringLiteral("None"));
    // A subject with any text in it keeps its outer blanks: the test for blankness must not trim
    // the value itself.
    EXPECT_EQ(effectiveSubject(QStringLiteral(" Minutes ")), QStringLiteral(" Minutes "));
}

TEST(MailMessage, ControlCharactersAreEveryKindOfLineBreakAndControl)
{
    // A line break inside a value would end its header and begin another, so CR, LF and the
    // next-line control U+0085 all have to be noticed. The NUL checks that the search does not
    // stop at one.
    for (const char16_t c : {u'\r', u'\n', u'\t', u'\0', u'\x1b', u'\x7f', u'\x85'})
        EXPECT_TRUE(holdsControlCharacter(QStringLiteral("a") + QChar(c) + QStringLiteral("b")))
            << int(c);
    // Letters above 127 and the signs around an address are no controls; they must pass, or
    // ordinary names would be refused.
    EXPECT_FALSE(holdsControlCharacter(QStringLiteral("Gr\u00fc\u00dfe, Ann <ann@a.example>")));
}

TEST(MailMessage, DatesFollowRfc5322InEnglishWhateverTheLocale)
{
    // The zone is given in seconds east of UTC: 5 * 3600 + 1800 is five and a half hours and
    // prints as +0530, -5 * 3600 as -0500. UTC prints as +0000, not as a name. The day of the
    // month has no leading zero, the hour has one.
    const struct {
        QDateTime time;
        const char* expected;
    } cases[] = {
        {QDateTime(QDate(2002, 3, 12), QTime(8, 15, 2), QTimeZone(3600)),
         "Tue, 12 Mar 2002 08:15:02 +0100"},
        {QDateTime(QDate(2024, 12, 1), QTime(23, 5, 9), QTimeZone(-5 * 3600)),
         "Sun, 1 Dec 2024 23:05:09 -0500"},
        {QDateTime(QDate(2024, 6, 30), QTime(0, 0, 0), QTimeZone(5 * 3600 + 1800)),
         "Sun, 30 Jun 2024 00:00:00 +0530"},
        {QDateTime(QDate(2023, 1, 2), QTime(12, 0, 0), QTimeZone::utc()),
         "Mon, 2 Jan 2023 12:00:00 +0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rfc5322Date(c.time).toStdString(), c.expected);
}

namespace {

// Fixed values in place of the clock and a random id, so the expected headers can be written out
// in full. The offset of 3600 seconds is the +0100 in them.
const QDateTime Sent(QDate(2002, 3, 12), QTime(8, 15, 2), QTimeZone(3600));
const QByteArray SomeMessageId = "<4f1c@harnock.example>";

// Without a body form the default one is used, which stands for short ASCII lines.
QByteArray headersOf(const MailMessage& message, const MailBodyForm& body = {})
{
    return headerLines(message, Sent, SomeMessageId, body);
}

// The value of header `name` in `headers` as a recipient's program shows
// it: unfolded, its encoded words decoded. Empty when it is absent.
QString shownHeader(const QByteArray& headers, const QByteArray& name)
{
    const QByteArray start = name + ": ";
    // The name counts only at the start of the block or right after a CR LF, so the same text
    // inside another header's value is not taken for it.
    const qsizetype at = headers.startsWith(start) ? 0 : headers.indexOf("\r\n" + start);
    if (at < 0)
        return {};
    // Skips the CR LF found with the name, then the name itself. In "A: 1\r\nTo: b\r\n" the match
    // is at 4, and the value starts at 4 + 2 + 4 = 10, the "b".
    const qsizetype from = at == 0 ? start.size() : at + 2 + start.size();
    qsizetype end = from;
    // A CR LF followed by a blank or tab is a fold inside the value, so the search goes on to the
    // next one. After the last header nothing follows, so the size is checked before the next
    // character is read.
    do
        end = headers.indexOf("\r\n", end + 1);
    while (end >= 0 && end + 2 < headers.size() &&
           (headers[end + 2] == ' ' || headers[end + 2] == '\t'));
    return test::decodeEncodedWords(test::unfolded(headers.mid(from, end - from)));
}

// Whether every line of `headers` keeps the limits of the mail format: at
// most 998 octets, at most 76 characters where it holds an encoded word,
// and every encoded word at most 75 characters; no byte above 127, and no
// line of blanks alone.
::testing::AssertionResult keepsTheLineLimits(const QByteArray& headers)
{
    if (!headers.endsWith("\r\n"))
        return ::testing::AssertionFailure() << "no CR LF at the end";
    // Matches a whole encoded word, from its charset through B or Q to the closing "?=", so the
    // captured length includes the delimiters that the limit of 75 counts too.
    static const QRegularExpression word(QStringLiteral(R"(=\?[^?]*\?[BQ]\?[^?]*\?=)"));
    // The final CR LF is taken off first; otherwise splitting would leave an empty last line,
    // which the check for blank lines would refuse.
    const QByteArrayList lines = test::crlfLines(headers.chopped(2));
    for (const QByteArray& line : lines) {
        if (line.size() > 998)
            return ::testing::AssertionFailure() << "a line of " << line.size() << " octets";
        // An empty line ends the headers, and one of blanks alone may be taken for it, which can
        // happen when a fold falls before a trailing blank.
        if (line.trimmed().isEmpty())
            return ::testing::AssertionFailure() << "a line of blanks alone";
        for (const char c : line) {
            // Without the cast a byte above 127 is negative where char is signed, and would pass
            // as ASCII.
            if (static_cast<unsigned char>(c) > 127)
                return ::testing::AssertionFailure() << "a raw 8-bit byte: " << line.toStdString();
        }
        auto it = word.globalMatch(QString::fromLatin1(line));
        // hasNext() does not move the iterator, so the loop below still sees the first word.
        if (it.hasNext() && line.size() > 76)
            return ::testing::AssertionFailure() << "an encoded word on a line of " << line.size();
        while (it.hasNext()) {
            if (it.next().capturedLength() > 75)
                return ::testing::AssertionFailure() << "an encoded word over 75 characters";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// A message of short ASCII fields and body has the headers it always had,
// plus its Message-ID.
TEST(MailMessage, HeaderLinesInTheirOrderWithoutEmptyFields)
{
    MailMessage message;
    message.from = QStringLiteral("Keeper <keeper@harnock.example>");
    message.recipients = {QStringLiteral("a@x.example"), QStringLiteral("B <b@y.example>")};
    message.subject = QStringLiteral("Daily minutes");
    // To comes last, its recipients joined by a bare comma, and the block has no empty line after
    // it. A body of plain short lines gets no MIME-Version.
    EXPECT_EQ(headersOf(message).toStdString(), "From: Keeper <keeper@harnock.example>\r\n"
                                                "Subject: Daily minutes\r\n"
                                                "Date: Tue, 12 Mar 2002 08:15:02 +0100\r\n"
                                                "Message-ID: <4f1c@harnock.example>\r\n"
                                                "Content-Type: text/plain\r\n"
                                                "To: a@x.example,B <b@y.example>\r\n");

    // A list of one empty line gives an empty To field, which gets no line.
    message.recipients = {QString()};
    message.subject.clear();
    EXPECT_EQ(headersOf(message).toStdString(), "From: Keeper <keeper@harnock.example>\r\n"
                                                "Subject: None\r\n"
                                                "Date: Tue, 12 Mar 2002 08:15:02 +0100\r\n"
                                                "Message-ID: <4f1c@harnock.example>\r\n"
                                                "Content-Type: text/plain\r\n");
}

// The body's form is labelled: its charset where it has bytes above 127,
// and how it is encoded where it is not plain ASCII.
TEST(MailMessage, TheBodyIsLabelledAsItGoes)
{
    // The form is filled in by hand instead of by mailBodyForm(), so that a mistake in choosing a
    // form does not show up here as a wrong label.
    const auto form = [](bool nonAscii, bool tooLong, TextEncoding encoding) {
        MailBodyForm body;
        body.nonAscii = nonAscii;
        body.tooLong = tooLong;
        body.encoding = encoding;
        return body;
    };
    // Long ASCII lines need MIME-Version and a transfer encoding but no charset. Where a body is
    // both long and non-ASCII it is labelled quoted-printable, not 8bit, as its encoded bytes are
    // all ASCII.
    const struct {
        const char* name;
        MailBodyForm body;
        const char* labels;
    } cases[] = {
        {"plain ASCII", form(false, false, TextEncoding::Utf8), "Content-Type: text/plain\r\n"},
        {"UTF-8", form(true, false, TextEncoding::Utf8),
         "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: 8bit\r\n"},
        {"Windows-1252", form(true, false, TextEncoding::Windows1252),
         "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=windows-1252\r\n"
         "Content-Transfer-Encoding: 8bit\r\n"},
        {"long ASCII lines", form(false, true, TextEncoding::Utf8),
         "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n"},
        {"long Windows-1252 lines", form(true, true, TextEncoding::Windows1252),
         "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=windows-1252\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n"},
    };
    MailMessage message;
    message.from = QStringLiteral("keeper@harnock.example");
    message.recipients = {QStringLiteral("a@x.example")};
    message.subject = QStringLiteral("Daily minutes");
    for (const auto& c : cases) {
        EXPECT_EQ(headersOf(message, c.body).toStdString(),
                  std::string("From: keeper@harnock.example\r\n"
                              "Subject: Daily minutes\r\n"
                              "Date: Tue, 12 Mar 2002 08:15:02 +0100\r\n"
                              "Message-ID: <4f1c@harnock.example>\r\n") +
                      c.labels + "To: a@x.example\r\n")
            << c.name;
    }
}

// Non-ASCII text goes as encoded words: the whole subject, and of a sender
// or recipient its display name or comment, never its address. What the
// recipient's program shows is what the settings hold.
TEST(MailMessage, NonAsciiHeaderTextGoesAsEncodedWords)
{
    // The text holds characters of two, three and four bytes in UTF-8, and six repeats need
    // several encoded words. Each word is decoded on its own, so a character split between two
    // would come out damaged. The blank at the end has to survive as well.
    const QString longSubject =
        QStringLiteral(
            "Protokoll der T\u00e4glichen Besprechung \u2013 Gr\u00fc\u00dfe \U0001F600 ")
            .repeated(6);
    // ASCII recipients in a short line are joined as they always were.
    const QString PlainTo = QStringLiteral("Ann <ann@a.example>,a@x.example");
    // The shown values are what decoding must give back. They differ from the input for the quoted
    // name: encoded words may not stand inside quotes, so the quotes are dropped.
    const struct {
        const char* name;
        QString from;
        QString recipient;
        QString subject;
        QString shownFrom;
        QString shownTo;
        QString shownSubject;
    } cases[] = {
        {"a subject", QStringLiteral("keeper@harnock.example"), QStringLiteral("a@x.example"),
         QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln"), QStringLiteral("keeper@harnock.example"),
         PlainTo, QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln")},
        {"a long subject, folded, no character split", QStringLiteral("keeper@harnock.example"),
         QStringLiteral("a@x.example"), longSubject, QStringLiteral("keeper@harnock.example"),
         PlainTo, longSubject},
        {"the sender's display name",
         QStringLiteral("J\u00fcrgen M\u00fcller <jm@harnock.example>"),
         QStringLiteral("a@x.example"), QStringLiteral("Minutes"),
         QStringLiteral("J\u00fcrgen M\u00fcller <jm@harnock.example>"), PlainTo,
         QStringLiteral("Minutes")},
        {"a quoted display name loses its quotes",
         QStringLiteral("\"M\u00fcller, J\u00fcrgen\" <jm@harnock.example>"),
         QStringLiteral("a@x.example"), QStringLiteral("Minutes"),
         QStringLiteral("M\u00fcller, J\u00fcrgen <jm@harnock.example>"), PlainTo,
         QStringLiteral("Minutes")},
        {"a comment after the address",
         QStringLiteral("jm@harnock.example (J\u00fcrgen M\u00fcller)"),
         QStringLiteral("Ren\u00e9e <renee@x.example>"), QStringLiteral("Minutes"),
         QStringLiteral("jm@harnock.example (J\u00fcrgen M\u00fcller)"),
         QStringLiteral("Ann <ann@a.example>, Ren\u00e9e <renee@x.example>"),
         QStringLiteral("Minutes")},
    };
    for (const auto& c : cases) {
        MailMessage message;
        message.from = c.from;
        // An ASCII recipient goes ahead of each case's own, so the non-ASCII one is tested within
        // a list. That list is joined by a comma and a blank, the plain one by a comma alone.
        message.recipients = {QStringLiteral("Ann <ann@a.example>"), c.recipient};
        message.subject = c.subject;
        const QByteArray headers = headersOf(message);
        EXPECT_TRUE(keepsTheLineLimits(headers)) << c.name << ":\n" << headers.toStdString();
        EXPECT_EQ(shownHeader(headers, "From"), c.shownFrom) << c.name;
        EXPECT_EQ(shownHeader(headers, "To"), c.shownTo) << c.name;
        EXPECT_EQ(shownHeader(headers, "Subject"), c.shownSubject) << c.name;
        // Encoded words are part of MIME, so the version line is needed even with an ASCII body.
        // The CR LF on both sides makes sure that it is a whole line.
        EXPECT_TRUE(headers.contains("\r\nMIME-Version: 1.0\r\n")) << c.name;
        EXPECT_TRUE(headers.contains("\r\nContent-Type: text/plain\r\n"))
            << c.name << ": the body is still ASCII";
    }
}

// Lines too long for the mail format are folded: To at its commas, a
// subject at its blanks, and a subject without blanks to break at goes as
// encoded words, which may break anywhere.
TEST(MailMessage, LongHeaderLinesAreFolded)
{
    QStringList forty;
    // arg() replaces all three %1 at once. Each entry has at least 51 characters, so forty of them
    // come to over 2000, well past the 998 of one line.
    for (int i = 0; i < 40; ++i)
        forty.append(
            QStringLiteral("Attendee %1 <attendee.%1@department%1.harnock.example>").arg(i));
    // 40 characters, 30 times, make 1200. The text ends in a blank, so a fold right before it
    // would leave a line of blanks alone, which keepsTheLineLimits() refuses.
    const QString wordy = QStringLiteral("Minutes of the daily production meeting ").repeated(30);
    const QString unbroken = QString(1200, QLatin1Char('x'));
    const struct {
        const char* name;
        QStringList recipients;
        QString subject;
        QString shownTo;
    } cases[] = {
        {"forty recipients", forty, QStringLiteral("Minutes"), forty.join(QStringLiteral(", "))},
        {"a long subject", {QStringLiteral("a@x.example")}, wordy, QStringLiteral("a@x.example")},
        {"a long subject without blanks",
         {QStringLiteral("a@x.example")},
         unbroken,
         QStringLiteral("a@x.example")},
    };
    for (const auto& c : cases) {
        MailMessage message;
        message.from = QStringLiteral("keeper@harnock.example");
        message.recipients = c.recipients;
        message.subject = c.subject;
        const QByteArray headers = headersOf(message);
        // The limits show that the line was folded, and the comparisons after it that folding
        // neither lost nor added a character.
        EXPECT_TRUE(keepsTheLineLimits(headers)) << c.name << ":\n" << headers.toStdString();
        EXPECT_EQ(shownHeader(headers, "To"), c.shownTo) << c.name;
        EXPECT_EQ(shownHeader(headers, "Subject"), c.subject) << c.name;
    }
}

// A Message-ID is random on its left and names the sender's domain on its
// right, or the mail server where the sender has no domain to name.
TEST(MailMessage, AMessageIdIsRandomAtTheSendersDomain)
{
    // The sender's domain is used as written, its capitals kept, if it is a plain ASCII host name.
    // An empty one, one with an empty label, a non-ASCII one or an address in brackets falls back
    // to the host. An IPv6 host gets brackets, while an IPv4 one stays bare. When the host does
    // not serve either, as in the last case, "localhost" remains.
    const struct {
        const char* from;
        const char* host;
        const char* domain;
    } cases[] = {
        {"keeper@harnock.example", "mail.example", "harnock.example"},
        {"Keeper <keeper@Office-1.harnock.example>", "mail.example", "Office-1.harnock.example"},
        {"keeper@harnock.example (Keeper)", "mail.example", "harnock.example"},
        {"\"a@b\" <keeper@harnock.example>", "mail.example", "harnock.example"},
        {"keeper", "mail.example", "mail.example"},
        {"keeper@", "mail.example", "mail.example"},
        {"keeper@harnock..example", "192.0.2.7", "192.0.2.7"},
        {"keeper@b\u00fcro.example", "::1", "[::1]"},
        {"keeper@[192.0.2.7]", "b\u00fcro.example", "localhost"},
    };
    for (const auto& c : cases) {
        const QByteArray id = newMessageId(QString::fromUtf8(c.from), QString::fromUtf8(c.host));
        // 32 hex digits are 128 random bits. The domain is escaped because its dots and brackets
        // would otherwise act as pattern signs and let wrong names match.
        const QRegularExpression shape(
            QStringLiteral("^<[0-9a-f]{32}@%1>$").arg(QRegularExpression::escape(c.domain)));
        EXPECT_TRUE(shape.match(QString::fromLatin1(id)).hasMatch())
            << c.from << ": " << id.toStdString();
    }
    // Equal arguments must still give different ids. The host may be empty here, since the
    // sender's domain is usable.
    EXPECT_NE(newMessageId(QStringLiteral("k@h.example"), QString()),
              newMessageId(QStringLiteral("k@h.example"), QString()));
}
