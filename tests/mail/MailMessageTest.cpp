/*
 * Checks the text functions behind a mail, without a server or a window: taking the address out of
 * a sender or recipient value, replacing a blank subject, finding control characters, writing the
 * date and joining the header lines. The dates carry fixed UTC offsets, so the expected texts hold
 * in whatever time zone the tests run.
 */
#include "MailMessage.h"
#include "QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quillery;

TEST(MailMessage, TheAddressOfASenderOrRecipientValue)
{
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
    // Blanks decide whether the subject is empty but are not cut from one that has text.
    EXPECT_EQ(effectiveSubject(QStringLiteral(" Minutes ")), QStringLiteral(" Minutes "));
}

TEST(MailMessage, ControlCharactersAreEveryKindOfLineBreakAndControl)
{
    // The list goes beyond CR and LF: 0x7f and 0x85 lie above the range below 32 where a simple
    // check would stop.
    for (const char16_t c : {u'\r', u'\n', u'\t', u'\0', u'\x1b', u'\x7f', u'\x85'})
        EXPECT_TRUE(holdsControlCharacter(QStringLiteral("a") + QChar(c) + QStringLiteral("b")))
            << int(c);
    EXPECT_FALSE(holdsControlCharacter(QStringLiteral("Gr\u00fc\u00dfe, Ann <ann@a.example>")));
}

TEST(MailMessage, DatesFollowRfc5322InEnglishWhateverTheLocale)
{
    // The offset is given in seconds: 5 * 3600 + 1800 is 19800, written as +0530. A day below 10
    // has one digit, as in "1 Dec".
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

TEST(MailMessage, HeaderLinesInTheirOrderWithoutEmptyFields)
{
    const QDateTime sent(QDate(2002, 3, 12), QTime(8, 15, 2), QTimeZone(3600));
    MailMessage message;
    message.from = QStringLiteral("Keeper <keeper@harnock.example>");
    message.recipients = {QStringLiteral("a@x.example"), QStringLiteral("B <b@y.example>")};
    message.subject = QStringLiteral("Gr\u00fc\u00dfe");
    // The literal is split before "e" because a hex escape takes in every hex digit that follows,
    // and "\x9fe" would be one escape. Recipients are joined by a comma without a blank.
    EXPECT_EQ(headerLines(message, sent).toStdString(), "From: Keeper <keeper@harnock.example>\r\n"
                                                        "Subject: Gr\xc3\xbc\xc3\x9f"
                                                        "e\r\n"
                                                        "Date: Tue, 12 Mar 2002 08:15:02 +0100\r\n"
                                                        "Content-Type: text/plain\r\n"
                                                        "To: a@x.example,B <b@y.example>\r\n");

    // A list of one empty line gives an empty To field, which gets no line.
    message.recipients = {QString()};
    message.subject.clear();
    EXPECT_EQ(headerLines(message, sent).toStdString(), "From: Keeper <keeper@harnock.example>\r\n"
                                                        "Subject: None\r\n"
                                                        "Date: Tue, 12 Mar 2002 08:15:02 +0100\r\n"
                                                        "Content-Type: text/plain\r\n");
}
