/*
 * Sends minutes files from the editor's form through a real exim and checks the messages as the
 * server stored them, headers and body. The fixture starts exim, writes settings that point at its
 * port, and only then creates the form. A test then puts a minutes file into `dir` where it needs
 * one, calls MailNewestMinutes() and waits for one copy per recipient. Without a working exim the
 * tests are skipped.
 */
#include "Clock.h"
#include "LocalExim.h"
#include "Main.h"
#include "MimeDecoding.h"
#include "ProgramLocation.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TextEncoding.h"
#include "UserError.h"

#include <QListWidget>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace quillery;
using namespace std::chrono_literals;

namespace {

// The editor in a fresh folder mailing through a real exim on loopback.
class EximDelivery : public ::testing::Test {
protected:
    // Places the program inside `dir`, so that the quilledit.INI written by SetUp() lies beside
    // it. `dir` is declared before m_program and therefore exists by now.
    EximDelivery()
        : m_program(dir.file(QStringLiteral("quilledit")))
    {
    }

    void SetUp() override
    {
        exim = std::make_unique<test::LocalExim>(eximFolder.path());
        // GTEST_SKIP returns from SetUp() and keeps the test body from running, so nothing uses
        // `form`, which is still null.
        if (!exim->isRunning())
            GTEST_SKIP() << "no local exim: " << exim->error().toStdString();
        // Needs the running server, since its port goes into the file. The two [Emails] entries
        // are the recipients that mail() waits for, and the sender's domain is the one
        // hasOurMessageId() expects.
        test::writeBytes(
            dir.file(QStringLiteral("quilledit.INI")),
            "[Options]\r\nHostAddress=127.0.0.1\r\nMailPort=" + QByteArray::number(exim->port()) +
                "\r\n"
                "EmailFrom=Minutes Keeper <keeper@harnock.example>\r\n"
                "EmailSubject=Daily minutes\r\n"
                "[Emails]\r\n0=ann@a.example\r\n1=Bob <bob@b.example>\r\n");
        form = std::make_unique<TForm1>();
    }

    // Mails, and returns the copies delivered to the two recipients.
    QByteArrayList mail()
    {
        form->MailNewestMinutes();
        // The list can come back shorter than asked for. Callers assert its size first, because a
        // loop over an empty list would pass without checking anything.
        return exim->waitForMessages(2, 30s);
    }

    test::TempDir dir;
    // Declared before `exim`, so that the server object is destroyed while its folder still
    // exists.
    test::TempDir eximFolder;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<test::LocalExim> exim;
    std::unique_ptr<TForm1> form;

private:
    ScopedProgramPath m_program;
};

// Whether the stored message carries one Message-ID, the one the editor
// made at the sender's domain (a server adds one of its own where a message
// has none).
bool hasOurMessageId(const QByteArray& stored)
{
    // The domain has to match EmailFrom in SetUp(). Both spellings of the header are counted, so a
    // second one added on the way makes the sum 2 and fails. The count covers the body as well: no
    // minutes line in these tests may begin with either spelling.
    static const QRegularExpression ours(QStringLiteral("^<[0-9a-f]{32}@harnock\\.example>$"));
    return stored.count("\nMessage-ID:") + stored.count("\nMessage-Id:") == 1 &&
           ours.match(QString::fromLatin1(test::messageHeader(stored, "Message-ID"))).hasMatch();
}

} // namespace

// In SMTP a line with a single dot ends the message, so the sender doubles a leading dot and the
// server takes one off: "." travels as ".." and "..Two dots" as "...Two dots". A missed step on
// either side would cut the body short or change its dots.
TEST_F(EximDelivery, TheMinutesArriveIntactWithDotsAnd8BitBytes)
{
    // The 8-bit line mixes single-byte letters with UTF-8 pairs, so the whole is not valid UTF-8.
    // Its literal is split before the "e" because a hex escape would otherwise take that letter in
    // as another digit.
    const QByteArrayList lines = {"Topics: Budget",
                                  ".",
                                  ".Starts with a dot",
                                  "..Two dots",
                                  "",
                                  "8-bit: Gr\xfc\xdf"
                                  "e \xe9t\xe9 \xc3\xa9t\xc3\xa9 \x80\xff",
                                  "\ttabbed",
                                  "Last"};
    const QString path = dir.write(QStringLiteral("031102.mnt"), lines.join("\r\n") + "\r\n");

    const QByteArrayList delivered = mail();
    ASSERT_EQ(delivered.size(), 2);
    for (const QByteArray& message : delivered) {
        EXPECT_EQ(test::messageBody(message).toStdString(),
                  test::storedMinutesBody(path, lines).toStdString());
        EXPECT_EQ(test::messageHeader(message, "Subject"), QByteArray("Daily minutes"));
        EXPECT_EQ(test::messageHeader(message, "From"),
                  QByteArray("Minutes Keeper <keeper@harnock.example>"));
        EXPECT_EQ(test::messageHeader(message, "To"),
                  QByteArray("ann@a.example,Bob <bob@b.example>"));
        // Not valid UTF-8: the minutes file's rule makes it Windows-1252.
        EXPECT_EQ(test::messageHeader(message, "MIME-Version"), QByteArray("1.0"));
        EXPECT_EQ(test::messageHeader(message, "Content-Type"),
                  QByteArray("text/plain; charset=windows-1252"));
        // All lines are short here, so the bytes go out as they are; the long paragraph in the
        // next test calls for quoted-printable instead.
        EXPECT_EQ(test::messageHeader(message, "Content-Transfer-Encoding"), QByteArray("8bit"));
        EXPECT_FALSE(test::messageHeader(message, "Date").isEmpty());
        EXPECT_TRUE(hasOurMessageId(message))
            << test::messageHeader(message, "Message-ID").toStdString();
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

// A relay takes lines of up to 998 octets and bounces the message for a
// longer one, and the bounce too when the To field is long: a paragraph of
// 1,500 characters typed without Enter, and 40 recipients, arrive in lines
// short enough, the body decoding to the file's lines byte for byte.
TEST_F(EximDelivery, ALongLineAndFortyRecipientsArriveInLinesARelayTakes)
{
    // Mirrors the form's list in order: the two entries from SetUp(), then the 38 added below. The
    // To check joins this list.
    QStringList recipients = {QStringLiteral("ann@a.example"),
                              QStringLiteral("Bob <bob@b.example>")};
    for (int i = 2; i < 40; ++i) {
        recipients.append(
            QStringLiteral("Attendee %1 <attendee.%1@department%1.harnock.example>").arg(i));
        form->ListBox1->addItem(recipients.last());
    }
    // 36 times 42 bytes and two spaces make 1,514. The text holds what quoted-printable must
    // escape: "=", a byte beyond ASCII, and white space at the end of a line. The copy with a dot
    // in front adds dot doubling to a long line.
    const QByteArray paragraph =
        QByteArray("Line 3 stopped twice; M\xfcller = fix holds.\t").repeated(36) + "  ";
    ASSERT_GT(paragraph.size(), 1500);
    const QByteArrayList lines = {"Topics: Budget", paragraph, '.' + paragraph, "Last"};
    const QString path = dir.write(QStringLiteral("031102.mnt"), lines.join("\r\n") + "\r\n");

    // Not mail(), which waits for two copies only.
    form->MailNewestMinutes();
    const QByteArrayList delivered = exim->waitForMessages(40, 30s);
    ASSERT_EQ(delivered.size(), 40);
    for (const QByteArray& message : delivered) {
        for (const QByteArray& line : message.split('\n'))
            ASSERT_LE(line.size(), 998) << line.left(60).toStdString();
        EXPECT_EQ(test::messageHeader(message, "Content-Transfer-Encoding"),
                  QByteArray("quoted-printable"));
        EXPECT_EQ(test::messageHeader(message, "Content-Type"),
                  QByteArray("text/plain; charset=windows-1252"));
        EXPECT_EQ(test::decodeQuotedPrintable(test::messageBody(message)).toStdString(),
                  test::storedMinutesBody(path, lines).toStdString());
        EXPECT_EQ(test::messageHeader(message, "To"),
                  recipients.join(QStringLiteral(", ")).toLatin1());
        EXPECT_TRUE(hasOurMessageId(message));
    }
}

// A sender's name and a subject with letters beyond ASCII arrive as encoded
// words that read as the settings hold them.
TEST_F(EximDelivery, NonAsciiNamesArriveAsEncodedWords)
{
    // Written after the form was created, so this also relies on the send reading the settings
    // afresh. No minutes file exists here; only the headers matter.
    form->SettingsFile->writeString(
        QStringLiteral("Options"), QStringLiteral("EmailFrom"),
        QStringLiteral("J\u00fcrgen M\u00fcller <keeper@harnock.example>"));
    form->SettingsFile->writeString(QStringLiteral("Options"), QStringLiteral("EmailSubject"),
                                    QStringLiteral("T\u00e4gliche Besprechung"));
    const QByteArrayList delivered = mail();
    ASSERT_EQ(delivered.size(), 2);
    for (const QByteArray& message : delivered) {
        // Up to the first blank line, which ends the headers. Raw 8-bit letters there would fail
        // isAscii() even if the decoded text looked right.
        const QByteArray headers = message.left(message.indexOf("\n\n"));
        EXPECT_TRUE(isAscii(headers)) << headers.toStdString();
        EXPECT_EQ(test::decodeEncodedWords(test::messageHeader(message, "From")),
                  QStringLiteral("J\u00fcrgen M\u00fcller <keeper@harnock.example>"));
        EXPECT_EQ(test::decodeEncodedWords(test::messageHeader(message, "Subject")),
                  QStringLiteral("T\u00e4gliche Besprechung"));
        EXPECT_EQ(test::messageHeader(message, "MIME-Version"), QByteArray("1.0"));
    }
}

TEST_F(EximDelivery, ATenMegabyteFileArrivesWhole)
{
    QByteArrayList lines;
    QByteArray file;
    for (int i = 0; file.size() < 10 * 1024 * 1024; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(7, '0') +
                          " Production line report, shift notes and figures for the day";
        if (i % 7 == 0)
            line.prepend('.');
        if (i % 5 == 0)
            line += " \xe9\xfc\xdf\xc3\xa9";
        if (i % 11 == 0)
            line.clear();
        file += line + "\r\n";
        lines.append(line);
    }
    const QString path = dir.write(QStringLiteral("031102.mnt"), file);

    const QByteArrayList delivered = mail();
    ASSERT_EQ(delivered.size(), 2);
    // Compared with == inside EXPECT_TRUE, so that a failure does not print two bodies of ten
    // megabytes.
    for (const QByteArray& message : delivered)
        EXPECT_TRUE(test::messageBody(message) == test::storedMinutesBody(path, lines))
            << "the body differs";
}

// No file is written to `dir`, yet the send must neither fail nor drop the mail: both recipients
// get the usual subject over an empty body.
TEST_F(EximDelivery, WithoutMinutesAnEmptyMailArrives)
{
    const QByteArrayList delivered = mail();
    ASSERT_EQ(delivered.size(), 2);
    for (const QByteArray& message : delivered) {
        EXPECT_EQ(test::messageBody(message), QByteArray());
        EXPECT_EQ(test::messageHeader(message, "Subject"), QByteArray("Daily minutes"));
    }
}

TEST_F(EximDelivery, AnEmptyRecipientLineIsRefusedByTheServer)
{
    // Joins the two valid addresses from SetUp(). The server's 501 reply to it must fail the whole
    // send and reach the user as the start of the UserError's message.
    form->ListBox1->addItem(QString());
    try {
        form->MailNewestMinutes();
        ADD_FAILURE() << "the send succeeded";
    } catch (const UserError& error) {
        EXPECT_TRUE(error.message().startsWith(QLatin1String("501 ")))
            << error.message().toStdString();
    }
    // The valid recipients get no copy either. Asking for one message is enough, as a single
    // delivery would already be wrong, and the short wait bounds the time spent on expecting
    // nothing.
    EXPECT_TRUE(exim->waitForMessages(1, 500ms).isEmpty()) << "nothing delivered";
}
