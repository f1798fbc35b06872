#include "SmtpClient.h"
#include "Clock.h"
#include "MimeDecoding.h"
#include "QtPrinters.h"
#include "ScriptedSmtpPeer.h"
#include "SmtpScripts.h"
#include "TestCertificates.h"
#include "TrustStore.h"
#include "UserError.h"

#include <QHostInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>

using namespace quillery;
using Peer = quillery::test::ScriptedSmtpPeer;
using quillery::test::acceptingReplies;
using quillery::test::Greeting;
using quillery::test::plainMessage;
using namespace std::chrono_literals;

namespace {

// What one send did: the error it raised (empty for none), whether it was a
// refusal of the credentials, the progress texts in order, and what the peer
// saw.
struct Outcome {
    QString error;
    bool credentialsRefused = false;
    // Filled by the client's callback while send() runs. An empty list is what the tests expect
    // when a message is refused before any traffic.
    QStringList progress;
    // Taken after a failed send as well, so that a test can check how far the dialogue came before
    // the error.
    Peer::Record peer;
};

// Tests that wait for a limit to run out shorten that one and leave the other at 5 s, so that the
// error text shows which of the two ended the send.
struct Limits {
    std::chrono::milliseconds connect = 5s;
    std::chrono::milliseconds reply = 5s;
};

// Sends through a client of settings that `setUp` may change first, with
// `password` for the user of the settings.
Outcome sendWith(Peer& peer, const MailMessage& message, Limits limits, std::optional<quint16> port,
                 const std::function<void(SmtpSettings&)>& setUp, const QString& password = {})
{
    Outcome outcome;
    SmtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    // A given port sends the client somewhere other than the peer, for the tests of connections
    // that fail; the peer then merely records that nobody came.
    settings.port = port.value_or(peer.port());
    settings.limits = {.connect = limits.connect, .reply = limits.reply};
    // Runs before the client is built from the settings, and after the defaults are in place, so
    // that a test can override any of them, the host included.
    if (setUp)
        setUp(settings);
    // The callback writes into `outcome` by reference; `outcome` is declared before the client and
    // so outlives it.
    SmtpClient client(settings, [&](const QString& text) { outcome.progress.append(text); });
    client.setPassword(password);
    // Both kinds of error end up as text; the handler for refused credentials stands first and
    // also sets the flag, which stays false for any other UserError. An exception of another type
    // leaves this function, and no Outcome is returned.
    try {
        client.send(message);
    } catch (const CredentialsRefused& error) {
        outcome.error = error.message();
        outcome.credentialsRefused = true;
    } catch (const UserError& error) {
        outcome.error = error.message();
    }
    // finish() joins the peer's thread, so the record is complete and no longer changes when it is
    // read. The client object still exists at this point: clientClosed being true therefore shows
    // that send() itself closed the connection and did not leave that to the destructor.
    outcome.peer = peer.finish();
    return outcome;
}

Outcome sendTo(Peer& peer, const MailMessage& message, Limits limits = {},
               std::optional<quint16> port = std::nullopt)
{
    // The empty braces make an empty std::function, which sendWith() skips, so the message goes
    // out without a user or a password and with the security that SmtpSettings has by default.
    return sendWith(peer, message, limits, port, {});
}

QByteArray helo()
{
    // The name depends on the machine the tests run on, so the expected line is built with the
    // client's own heloName(). An error in that function would not show here;
    // HeloNameIsAValidDomainNameOrAnAddressLiteral checks it against fixed values.
    return "HELO " +
           heloName(QHostInfo::localHostName(), QHostAddress(QHostAddress::LocalHost)).toLatin1() +
           "\r\n";
}

// `received` with its one Message-ID header, of a random part and
// `domain`, written as "Message-ID: <...>"; unchanged when there is no such
// header or more than one.
QByteArray withMessageIdHidden(const QByteArray& received, const QString& domain)
{
    // The random part must be exactly 32 lower-case hexadecimal digits, so a malformed id stays in
    // the text and fails the comparison. The domain is escaped because its dots would otherwise
    // match any character.
    const QRegularExpression id(QStringLiteral("\r\nMessage-ID: <[0-9a-f]{32}@%1>\r\n")
                                    .arg(QRegularExpression::escape(domain)));
    // Latin-1 maps each byte to one character and back, so 8-bit bytes in the body come through
    // this detour unchanged; decoding as UTF-8 would damage them.
    QString text = QString::fromLatin1(received);
    // A missing or doubled header leaves the text as it is. The expected text holds "<...>", so
    // the caller's comparison then fails instead of hiding the fault.
    if (text.count(id) != 1)
        return received;
    text.replace(id, QStringLiteral("\r\nMessage-ID: <...>\r\n"));
    return text.toLatin1();
}

// What went between DATA and the final ".": header lines, an empty line,
// the body, with the lines as they went on the wire.
QByteArray dataOf(const QByteArray& received)
{
    // The search for the end begins at DATA, so an earlier match cannot be taken for it. The
    // result starts behind the 8 bytes of the DATA line with its leading CR LF, and `end + 2`
    // keeps the line end of the last data line. With "X\r\nDATA\r\nA\r\n.\r\n", start is 1 and end
    // is 10, so 3 bytes are taken from position 9: "A\r\n".
    const qsizetype start = received.indexOf("\r\nDATA\r\n");
    const qsizetype end = received.indexOf("\r\n.\r\n", start);
    // Empty when DATA was never sent or the message was never finished.
    if (start < 0 || end < 0)
        return {};
    return received.mid(start + 8, end + 2 - start - 8);
}

// A message of 1000 lines of 998 bytes (the longest a message may hold, so
// that they go as they stand), for servers that read at a pace.
const QByteArray LongLine(998, 'm');
MailMessage longMessage()
{
    // With CR LF a line takes 1,000 bytes, so the body alone is 1,000,000 bytes on the wire. At
    // 998 bytes the lines are just short enough not to be turned into quoted-printable, and the
    // tests can look for LongLine as it stands at the end of what was received.
    MailMessage message = plainMessage();
    message.body = QList<QByteArray>(1000, LongLine);
    return message;
}

// How a server may take that message: each step of the slow reader is well
// within the reply limit of 500 ms, the whole message far beyond it.
struct ReaderPace {
    const char* name;
    Peer::DataPace pace;
    // Empty when the message is expected to get through.
    QString error;
};
std::vector<ReaderPace> readerPaces()
{
    // The slow reader sleeps 20 ms before taking at most 8,192 bytes, so 1,000,000 bytes need at
    // least 123 reads or about 2.5 s, some five times the limit of 500 ms. With a step of 0 bytes
    // the peer stops reading after its 354 but keeps the connection open, so the client's limit
    // has to end the send and not a closed socket.
    return {{"a slow but steady reader", {8 * 1024, 20ms}, {}},
            {"a server that stops reading",
             {0, {}},
             QStringLiteral("The mail server did not answer in time")}};
}

} // namespace

// The whole dialogue, byte for byte, and the progress texts in order.
TEST(SmtpClient, GoldenDialogue)
{
    // Fixes the time that goes into the Date header; the zone of 3600 seconds east gives the
    // "+0100" in the expected text.
    const ScopedClock clock(QDateTime(QDate(2002, 3, 12), QTime(8, 15, 2), QTimeZone(3600)));
    MailMessage message;
    message.from = QStringLiteral("Minutes Keeper <keeper@harnock.example>");
    // Three ways to write a recipient: an address with a comment, a name with an address in angle
    // brackets, and a bare address. RCPT TO must carry the address alone, while the To header
    // keeps the text as given.
    message.recipients = {QStringLiteral("ann@a.example (Ann)"),
                          QStringLiteral("Bob <bob@b.example>"), QStringLiteral("carl@c.example")};
    message.subject = QStringLiteral("Daily minutes");
    // Entries may hold line ends of their own, and dots are doubled only after those are split:
    // "\n.dot after a line end" becomes an empty line and "..dot after a line end". A line end
    // that closes an entry adds no empty line. The literal "Gr\xfc\xdf" is broken off before its
    // "e" because "e" is a hexadecimal digit and would be read as part of the escape.
    message.body = {"First line",
                    ".starts with a dot",
                    ".",
                    "",
                    "..two dots",
                    "8-bit: Gr\xfc\xdf"
                    "e \xe9t\xe9",
                    "split\rat a lone CR",
                    "split\nat a lone LF",
                    "split\r\nat CR LF",
                    "\n.dot after a line end",
                    "ends with a line end\r\n",
                    "last"};

    // The greeting and the answer to HELO have two lines, and the client must read both before it
    // goes on. The nine replies answer HELO, RSET, MAIL FROM, three RCPT TO, DATA, the final "."
    // and QUIT.
    Peer peer(Peer::send("220-peer.test ESMTP\r\n220 welcome\r\n"),
              {Peer::send("250-peer.test\r\n250 hello\r\n"), Peer::send("250 reset\r\n"),
               Peer::send("250 sender ok\r\n"), Peer::send("250 ok\r\n"), Peer::send("250 ok\r\n"),
               Peer::send("250 ok\r\n"), Peer::send("354 go ahead\r\n"),
               Peer::send("250 queued as 1\r\n"), Peer::send("221 bye\r\n")});
    const Outcome outcome = sendTo(peer, message);

    EXPECT_EQ(outcome.error, QString());
    // The 8-bit line is not valid UTF-8: the minutes file's rule makes the
    // body Windows-1252. A plain-text HELO server hears nothing of 8BITMIME.
    const QByteArray expected = helo() +
                                "RSET\r\n"
                                "MAIL FROM:<keeper@harnock.example>\r\n"
                                "RCPT TO:<ann@a.example>\r\n"
                                "RCPT TO:<bob@b.example>\r\n"
                                "RCPT TO:<carl@c.example>\r\n"
                                "DATA\r\n"
                                "From: Minutes Keeper <keeper@harnock.example>\r\n"
                                "Subject: Daily minutes\r\n"
                                "Date: Tue, 12 Mar 2002 08:15:02 +0100\r\n"
                                "Message-ID: <...>\r\n"
                                "MIME-Version: 1.0\r\n"
                                "Content-Type: text/plain; charset=windows-1252\r\n"
                                "Content-Transfer-Encoding: 8bit\r\n"
                                "To: ann@a.example (Ann),Bob <bob@b.example>,carl@c.example\r\n"
                                "\r\n"
                                "First line\r\n"
                                "..starts with a dot\r\n"
                                "..\r\n"
                                "\r\n"
                                "...two dots\r\n"
                                "8-bit: Gr\xfc\xdf"
                                "e \xe9t\xe9\r\n"
                                "split\r\n"
                                "at a lone CR\r\n"
                                "split\r\n"
                                "at a lone LF\r\n"
                                "split\r\n"
                                "at CR LF\r\n"
                                "\r\n"
                                "..dot after a line end\r\n"
                                "ends with a line end\r\n"
                                "last\r\n"
                                ".\r\n"
                                "QUIT\r\n";
    // The whole stream is compared, so an additional command or a stray byte anywhere fails the
    // test. The Message-ID is the one random part and is masked first.
    EXPECT_EQ(
        withMessageIdHidden(outcome.peer.received, QStringLiteral("harnock.example")).toStdString(),
        expected.toStdString());
    // True only when the peer saw the connection end from the client's side; it stays false if the
    // peer ran out of time while the client still held the socket.
    EXPECT_TRUE(outcome.peer.clientClosed);
    // "Socket Connected" and "Connected" are two steps: the first stands for the bare connection,
    // while the second comes later, after TLS where that is used from the first byte.
    EXPECT_EQ(outcome.progress, QStringList({
                                    QStringLiteral("  Sending Message: Daily minutes"),
                                    QStringLiteral("Connecting to 127.0.0.1"),
                                    QStringLiteral("Socket Connected"),
                                    QStringLiteral("Connected"),
                                    QStringLiteral("    Successful Reset"),
                                    QStringLiteral("    To: ann@a.example (Ann)"),
                                    QStringLiteral("    To: Bob <bob@b.example>"),
                                    QStringLiteral("    To: carl@c.example"),
                                    QStringLiteral("    SMTP is ready for message"),
                                    QStringLiteral("    Waiting for acceptance"),
                                    QStringLiteral("    Message accepted"),
                                    QStringLiteral("Disconnecting"),
                                    QStringLiteral("Disconnected"),
                                }));
}

TEST(SmtpClient, ABlankSubjectGoesOutAsNoneAndAnEmptyBodyAsNoLines)
{
    MailMessage message = plainMessage();
    // Nothing but blanks and a tab, which must count as no subject at all, in the progress text as
    // well as in the header.
    message.subject = QStringLiteral("  \t ");
    message.body.clear();
    Peer peer(Peer::send(Greeting), acceptingReplies());
    const Outcome outcome = sendTo(peer, message);

    EXPECT_EQ(outcome.error, QString());
    EXPECT_EQ(outcome.progress.first(), QStringLiteral("  Sending Message: None"));
    EXPECT_TRUE(outcome.peer.received.contains("\r\nSubject: None\r\n"));
    // To is the last header here, so the match from it through the empty line to the final "."
    // proves that an empty body adds no line, not even a blank one.
    EXPECT_TRUE(outcome.peer.received.contains("\r\nTo: ann@a.example\r\n\r\n.\r\nQUIT\r\n"))
        << outcome.peer.received.toStdString();
}

// The checks made before any traffic: nothing connects.
TEST(SmtpClient, RefusesAMessageItCannotSendWithoutConnecting)
{
    // Each change is applied to a fresh plainMessage(), so one fault at a time leads to the error.
    // The injected texts carry a further command or header behind the line break, which would
    // reach the server as a line of its own if it went out.
    const struct {
        const char* name;
        std::function<void(MailMessage&)> change;
        QString error;
    } cases[] = {
        {"no sender", [](MailMessage& m) { m.from.clear(); },
         QStringLiteral("From not specified.")},
        {"a blank sender", [](MailMessage& m) { m.from = QStringLiteral("   "); },
         QStringLiteral("From not specified.")},
        {"a sender name without address",
         [](MailMessage& m) { m.from = QStringLiteral("Keeper < >"); },
         QStringLiteral("From not specified.")},
        {"no recipient", [](MailMessage& m) { m.recipients.clear(); },
         QStringLiteral("TO not specified.")},
        {"a line break in the sender",
         [](MailMessage& m) { m.from = QStringLiteral("a@x.example\r\nRCPT TO:<b@y.example>"); },
         QStringLiteral("The mail sender holds a line break or another control character")},
        {"a line feed in the subject",
         [](MailMessage& m) { m.subject = QStringLiteral("Hi\nBcc: all@x.example"); },
         QStringLiteral("The mail subject holds a line break or another control character")},
        {"a carriage return in a recipient",
         [](MailMessage& m) {
             // The first recipient is valid and the second is not: the error counts from 1, so it
             // names recipient 2.
             m.recipients = {QStringLiteral("a@x.example"), QStringLiteral("b@y.example\rDATA")};
         },
         QStringLiteral("Recipient 2 holds a line break or another control character")},
        {"a NUL in a recipient",
         [](MailMessage& m) { m.recipients = {QStringLiteral("a@x.example") + QChar(0)}; },
         QStringLiteral("Recipient 1 holds a line break or another control character")},
    };
    for (const auto& c : cases) {
        MailMessage message = plainMessage();
        c.change(message);
        // The peer would accept the message, so a client that skipped its checks would succeed and
        // be noticed.
        Peer peer(Peer::send(Greeting), acceptingReplies());
        const Outcome outcome = sendTo(peer, message);
        EXPECT_EQ(outcome.error, c.error) << c.name;
        // After finish() the peer still looks once for a waiting connection before it stops. False
        // therefore means that no connection was made, not that the peer gave up too early.
        EXPECT_FALSE(outcome.peer.connected) << c.name;
        EXPECT_TRUE(outcome.progress.isEmpty()) << c.name;
    }
}

// Every failure once connected: the message the user sees, what the server
// got, and the connection closed with "Disconnecting" and "Disconnected".
TEST(SmtpClient, FailuresAfterConnectingCloseTheConnection)
{
    // 2,004 bytes; cut to 512 they leave "554 " and 508 times "x" for the error.
    const QByteArray longLine = "554 " + QByteArray(2000, 'x');
    // What the server has received once the sender has been named. The cases that fail later
    // append the lines that still went out, so it is visible at which command the client stopped.
    const QByteArray untilData = helo() + "RSET\r\nMAIL FROM:<keeper@harnock.example>\r\n";
    const struct {
        const char* name;
        Peer::Move greeting;
        std::vector<Peer::Move> replies;
        // Empty keeps the recipient of plainMessage(). A list of one empty string is not empty,
        // and so it does replace the recipient. In the case of the refused recipient the third one
        // must not be tried: one refusal ends the whole send, although the first recipient had
        // been accepted.
        QStringList recipients;
        QString error;
        // Null, from empty braces, means that it is not compared. Where the client ends the
        // dialogue it still sends QUIT; where the server has closed, no QUIT can follow, as the
        // last case shows with HELO and RSET alone.
        QByteArray received; // what the server got, when it is known exactly
        bool clientCloses;   // the client, not the server, ends the connection
    } cases[] = {
        {"a greeting other than 220",
         Peer::send("554 No service here\r\n"),
         {},
         {},
         QStringLiteral("554 No service here"),
         "QUIT\r\n",
         true},
        {"a multi-line refusal ends with its last line",
         Peer::send("421-busy\r\n421 try later\r\n"),
         {},
         {},
         QStringLiteral("421 try later"),
         "QUIT\r\n",
         true},
        {"a greeting that is no reply",
         Peer::send("hello there\r\n"),
         {},
         {},
         QStringLiteral("hello there"),
         "QUIT\r\n",
         true},
        {"an over-long reply line is cut to 512 bytes",
         Peer::send(longLine + "\r\n"),
         {},
         {},
         QString::fromLatin1(longLine.left(512)),
         "QUIT\r\n",
         true},
        {"HELO refused",
         Peer::send(Greeting),
         {Peer::send("501 Syntactically invalid HELO\r\n")},
         {},
         QStringLiteral("501 Syntactically invalid HELO"),
         helo() + "QUIT\r\n",
         true},
        {"the sender refused",
         Peer::send(Greeting),
         {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"),
          Peer::send("553 sender not allowed\r\n")},
         {},
         QStringLiteral("553 sender not allowed"),
         untilData + "QUIT\r\n",
         true},
        {"a refused recipient",
         Peer::send(Greeting),
         {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"), Peer::send("250 ok\r\n"),
          Peer::send("250 ok\r\n"), Peer::send("550 5.1.1 <nobody@a.example>: unknown user\r\n")},
         {QStringLiteral("ann@a.example"), QStringLiteral("nobody@a.example"),
          QStringLiteral("carl@c.example")},
         QStringLiteral("550 5.1.1 <nobody@a.example>: unknown user"),
         untilData + "RCPT TO:<ann@a.example>\r\nRCPT TO:<nobody@a.example>\r\nQUIT\r\n",
         true},
        {"an empty line in the list is sent and refused",
         Peer::send(Greeting),
         {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"), Peer::send("250 ok\r\n"),
          Peer::send("501 <>: missing or malformed local part\r\n")},
         {QString()},
         QStringLiteral("501 <>: missing or malformed local part"),
         untilData + "RCPT TO:<>\r\nQUIT\r\n",
         true},
        {"DATA refused",
         Peer::send(Greeting),
         {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"), Peer::send("250 ok\r\n"),
          Peer::send("250 ok\r\n"), Peer::send("451 no room\r\n")},
         {},
         QStringLiteral("451 no room"),
         untilData + "RCPT TO:<ann@a.example>\r\nDATA\r\nQUIT\r\n",
         true},
        {"the message refused",
         Peer::send(Greeting),
         {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"), Peer::send("250 ok\r\n"),
          Peer::send("250 ok\r\n"), Peer::send("354 go\r\n"), Peer::send("554 spam\r\n")},
         {},
         QStringLiteral("554 spam"),
         {},
         true},
        {"the connection closed in the middle of DATA",
         Peer::send(Greeting),
         {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"), Peer::send("250 ok\r\n"),
          Peer::send("250 ok\r\n"), Peer::send("354 go\r\n"), Peer::close()},
         {},
         QStringLiteral("The remote host closed the connection"),
         {},
         false},
        {"the connection closed instead of a reply",
         Peer::send(Greeting),
         {Peer::send("250 hello\r\n"), Peer::close()},
         {},
         QStringLiteral("The remote host closed the connection"),
         helo() + "RSET\r\n",
         false},
    };
    for (const auto& c : cases) {
        MailMessage message = plainMessage();
        if (!c.recipients.isEmpty())
            message.recipients = c.recipients;
        Peer peer(c.greeting, c.replies);
        const Outcome outcome = sendTo(peer, message);

        EXPECT_EQ(outcome.error, c.error) << c.name;
        // The first three and the last two texts are checked separately below; with fewer than
        // five entries these ranges would overlap or come up short. ASSERT ends the whole test,
        // the remaining cases included.
        ASSERT_GE(outcome.progress.size(), 5) << c.name;
        EXPECT_EQ(outcome.progress.mid(0, 3),
                  QStringList({QStringLiteral("  Sending Message: Minutes Email"),
                               QStringLiteral("Connecting to 127.0.0.1"),
                               QStringLiteral("Socket Connected")}))
            << c.name;
        EXPECT_EQ(outcome.progress.mid(outcome.progress.size() - 2),
                  QStringList({QStringLiteral("Disconnecting"), QStringLiteral("Disconnected")}))
            << c.name;
        EXPECT_FALSE(outcome.progress.contains(QStringLiteral("    Message accepted"))) << c.name;
        if (!c.received.isNull()) {
            EXPECT_EQ(outcome.peer.received.toStdString(), c.received.toStdString()) << c.name;
        }
        // Where the peer closes by its script it stops without recording who closed, so the flag
        // says nothing in those cases.
        if (c.clientCloses) {
            EXPECT_TRUE(outcome.peer.clientClosed) << c.name;
        }
    }
}

// All lines of one reply carry one code. A reply whose lines disagree is
// refused with its first line, so that a refusal is never taken for the
// acceptance on a later line; a malformed line is refused as it stands.
TEST(SmtpClient, ARecipientIsAcceptedOnlyByAReplyWhoseLinesAllAccept)
{
    // Taking the last line alone would accept "550-a" followed by "250 b", and taking the first
    // alone would accept "250-a" followed by "550 b". Both must be refused, and the error is the
    // first line in either case, even where that line reads 250. Where the codes agree, a refusal
    // is reported by its last line, as the "421 try later" case above shows.
    const struct {
        QByteArray reply; // to the recipient
        QString error;    // empty: the recipient is accepted and the message sent
    } cases[] = {
        {"250 ok\r\n", {}},
        {"250-a\r\n250 b\r\n", {}},
        {"550-a\r\n250 b\r\n", QStringLiteral("550-a")},
        {"250-a\r\n550 b\r\n", QStringLiteral("250-a")},
        // Four digits are no reply code: a protocol error, refused as it stands.
        {"2500 x\r\n", QStringLiteral("2500 x")},
    };
    for (const auto& c : cases) {
        std::vector<Peer::Move> replies = acceptingReplies();
        // The greeting is not part of this list, so index 0 answers HELO, 1 RSET, 2 MAIL FROM and
        // 3 the single RCPT TO.
        replies[3] = Peer::send(c.reply);
        Peer peer(Peer::send(Greeting), replies);
        const Outcome outcome = sendTo(peer, plainMessage());

        const std::string name = c.reply.toStdString();
        EXPECT_EQ(outcome.error, c.error) << name;
        const bool accepted = c.error.isEmpty();
        EXPECT_EQ(outcome.progress.contains(QStringLiteral("    To: ann@a.example")), accepted)
            << name;
        // DATA must not follow a refused recipient; together with the progress texts this shows
        // that the refusal stopped the dialogue and did not merely produce an error afterwards.
        EXPECT_EQ(outcome.peer.received.contains("\r\nDATA\r\n"), accepted) << name;
        EXPECT_EQ(outcome.progress.contains(QStringLiteral("    Message accepted")), accepted)
            << name;
        EXPECT_EQ(outcome.progress.last(), QStringLiteral("Disconnected")) << name;
    }
}

// The reply limit, which also bounds how long the server may take no data,
// cuts off a server that stops reading the message, but never one that keeps
// reading it, however slowly. Here the slow server reads 8 KiB every 20 ms:
// each step is well within the limit, the whole message far beyond it.
TEST(SmtpClient, AServerThatReadsSlowlyIsGivenTimeAndOneThatStopsIsCutOff)
{
    for (const ReaderPace& c : readerPaces()) {
        Peer peer(Peer::send(Greeting), acceptingReplies(), c.pace);
        // A limit of 500 ms for the whole message would fail the slow reader, who needs about 2.5
        // s. The limit has to start again whenever the server takes some data.
        const Outcome outcome = sendTo(peer, longMessage(), {5s, 500ms});

        EXPECT_EQ(outcome.error, c.error) << c.name;
        const QStringList& progress = outcome.progress;
        if (c.error.isEmpty()) {
            EXPECT_TRUE(progress.contains(QStringLiteral("    Message accepted"))) << c.name;
            // The last line, the final "." and QUIT all arrived, so the slow transfer was
            // completed and not broken off near its end.
            EXPECT_TRUE(outcome.peer.received.endsWith(LongLine + "\r\n.\r\nQUIT\r\n")) << c.name;
        } else {
            EXPECT_FALSE(progress.contains(QStringLiteral("    Waiting for acceptance")))
                << c.name << ": cut off while the message was on its way";
        }
        EXPECT_EQ(progress.last(), QStringLiteral("Disconnected")) << c.name;
    }
}

// A server that stops answering, at any step, ends the send once the reply
// limit runs out, and the client closes the connection.
TEST(SmtpClient, ASilentServerEndsTheSendAfterTheReplyLimit)
{
    // The script's Silent move keeps reading without answering and leaves the connection open. The
    // last case sends text without a line end: that is no complete line, so the client must go on
    // waiting and then report the limit, not the fragment.
    const struct {
        const char* name;
        Peer::Move greeting;
        std::vector<Peer::Move> replies;
    } cases[] = {
        {"no greeting", Peer::silent(), {}},
        {"no answer to HELO", Peer::send(Greeting), {Peer::silent()}},
        {"no answer to the message",
         Peer::send(Greeting),
         {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"), Peer::send("250 ok\r\n"),
          Peer::send("250 ok\r\n"), Peer::send("354 go\r\n"), Peer::silent()}},
        {"half a reply line", Peer::send("220 half a line without its end"), {}},
    };
    for (const auto& c : cases) {
        Peer peer(c.greeting, c.replies);
        // The reply limit, not the peer, ends the send: the limit's message.
        const Outcome outcome = sendTo(peer, plainMessage(), {5s, 300ms});
        EXPECT_EQ(outcome.error, QStringLiteral("The mail server did not answer in time"))
            << c.name;
        EXPECT_EQ(outcome.progress.mid(outcome.progress.size() - 2),
                  QStringList({QStringLiteral("Disconnecting"), QStringLiteral("Disconnected")}))
            << c.name;
        // The peer keeps the connection open here, so it is the client that has to close it after
        // the limit.
        EXPECT_TRUE(outcome.peer.clientClosed) << c.name;
    }
}

TEST(SmtpClient, AnOverLongReplyThatIsAcceptedKeepsTheDialogueInStep)
{
    std::vector<Peer::Move> replies = acceptingReplies();
    // The line has 5,004 bytes before its CR LF, far more than the 512 the client keeps of a line.
    // The rest has to be read and dropped up to the line end: left in the buffer it would be taken
    // for the answer to RSET, and all later answers would be matched to the wrong command.
    replies[0] = Peer::send("250 " + QByteArray(5000, 'y') + "\r\n");
    Peer peer(Peer::send(Greeting), replies);
    const Outcome outcome = sendTo(peer, plainMessage());
    EXPECT_EQ(outcome.error, QString());
    EXPECT_TRUE(outcome.progress.contains(QStringLiteral("    Message accepted")));
}

// A reply of more than 1,000 lines or 64 KiB ends the send as a protocol
// error with its first line, at once, whatever the time limit: a server
// that never ends its reply cannot make the editor hold it.
TEST(SmtpClient, AReplyBeyondItsBoundsEndsTheSendWithItsFirstLine)
{
    // 64 lines of 1,024 bytes with their CR LF are 64 KiB.
    const QByteArray kilobyteLine = "220-" + QByteArray(1018, 'k') + "\r\n";
    // A blank after the code marks the last line of a reply, a hyphen announces another. 4 + 1,018
    // + 2 bytes make 1,024.
    const QByteArray lastKilobyteLine = "220 " + QByteArray(1018, 'k') + "\r\n";
    // 999 continued lines and the closing one make exactly the 1,000 lines that are still
    // accepted; one more line in front goes over the bound.
    const QByteArray oneThousandLines = QByteArray("220-x\r\n").repeated(999) + "220 x\r\n";
    // 63 continued lines and the closing one, 64 x 1,024 = 65,536 bytes, are just accepted. The
    // case beyond it swaps the last line for "220 k" and 1,020 more bytes, 1,025 in all, so the
    // total is 65,537.
    const QByteArray sixtyFourKilobytes = kilobyteLine.repeated(63) + lastKilobyteLine;
    // Both bounds are needed. The endless multi-line greeting has 18 bytes a line, so it passes
    // 1,000 lines at about 18 KB, long before 64 KiB. The endless single line of 1 MiB never
    // completes a line, so only the count of bytes can stop it.
    const struct {
        const char* name;
        // StartTls in the last case makes the client send EHLO instead of HELO, so that the bound
        // is tried on the reply that lists the server's extensions.
        SmtpSecurity security;
        Peer::Move greeting;
        std::vector<Peer::Move> replies;
        QString error; // empty: the message is sent
    } cases[] = {
        {"a greeting of 1,000 lines",
         SmtpSecurity::None,
         Peer::send(oneThousandLines),
         acceptingReplies(),
         {}},
        {"a greeting of 1,001 lines", SmtpSecurity::None,
         Peer::send("220-first\r\n" + oneThousandLines), acceptingReplies(),
         QStringLiteral("220-first")},
        {"a greeting of 64 KiB",
         SmtpSecurity::None,
         Peer::send(sixtyFourKilobytes),
         acceptingReplies(),
         {}},
        {"a greeting of 64 KiB and one byte", SmtpSecurity::None,
         Peer::send(kilobyteLine.repeated(63) + "220 k" + lastKilobyteLine.mid(4)),
         acceptingReplies(), QString::fromLatin1(kilobyteLine.left(512))},
        {"a multi-line reply that never ends",
         SmtpSecurity::None,
         Peer::send(QByteArray("220-more to come\r\n").repeated(20000)),
         {},
         QStringLiteral("220-more to come")},
        {"a reply line that never ends, cut to 512 bytes",
         SmtpSecurity::None,
         Peer::send("220 " + QByteArray(1 << 20, 'x')),
         {},
         QString::fromLatin1("220 " + QByteArray(508, 'x'))},
        {"an EHLO reply that never ends",
         SmtpSecurity::StartTls,
         Peer::send(Greeting),
         {Peer::send("250-peer.test\r\n" + QByteArray("250-SIZE 0\r\n").repeated(20000))},
         QStringLiteral("250-peer.test")},
    };
    for (const auto& c : cases) {
        Peer peer(c.greeting, c.replies);
        // A limit far beyond what the test takes: the bound, not the limit,
        // ends the send.
        const Outcome outcome =
            sendWith(peer, plainMessage(), {5s, 60s}, std::nullopt,
                     [&](SmtpSettings& settings) { settings.security = c.security; });
        EXPECT_EQ(outcome.error, c.error) << c.name;
        // An accepted greeting at the very edge must still lead to a completed send; a reply that
        // breaks a bound must not.
        EXPECT_EQ(outcome.progress.contains(QStringLiteral("    Message accepted")),
                  c.error.isEmpty())
            << c.name;
        EXPECT_EQ(outcome.progress.last(), QStringLiteral("Disconnected")) << c.name;
    }
}

// A line too long for the mail format, a 1,500-character paragraph typed
// without Enter, and 40 recipients in one To field: every line that goes
// into DATA is at most 998 octets, the body goes as quoted-printable and
// decodes to exactly the lines given, dots and 8-bit bytes included.
TEST(SmtpClient, LongLinesGoOutInLinesEveryRelayTakes)
{
    MailMessage message = plainMessage();
    message.recipients.clear();
    // arg() replaces each "%1" with the same number. An entry has at least 51 characters, so 40 of
    // them make more than 2,000 and cannot stand in one To line of 998.
    for (int i = 0; i < 40; ++i)
        message.recipients.append(
            QStringLiteral("Attendee %1 <attendee.%1@department%1.harnock.example>").arg(i));
    // 36 times 44 bytes and one blank make 1,585. The text holds what quoted-printable must take
    // care of: an "=", an 8-bit byte, and blanks at the end of the line. The byte for "u" with two
    // dots is not valid UTF-8 here, which leads to the charset windows-1252 checked below.
    const QByteArray paragraph =
        QByteArray("Line 3 stopped twice; M\xfcller's = fix holds. ").repeated(36) + ' ';
    ASSERT_GT(paragraph.size(), 1500);
    // The leading dot, the lone "." and the empty entry make sure that dot doubling and line ends
    // still work when the body is encoded.
    message.body = {"Topics: Budget", '.' + paragraph, ".", "", "Last \xe9"};

    // Needs one reply for each of the 40 RCPT TO lines; with fewer, the later commands would be
    // answered out of step.
    Peer peer(Peer::send(Greeting), acceptingReplies(40));
    const Outcome outcome = sendTo(peer, message);
    ASSERT_EQ(outcome.error, QString());

    const QByteArray data = dataOf(outcome.peer.received);
    // The data ends with CR LF, so the last piece is empty; it passes the check and does no harm.
    for (const QByteArray& line : test::crlfLines(data))
        EXPECT_LE(line.size(), 998) << line.left(60).toStdString();
    // The first empty line ends the headers. `headers` keeps the line end of its last field, and
    // the body begins 4 bytes after this position.
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    const QByteArray headers = data.left(headerEnd + 2);
    EXPECT_TRUE(headers.contains("\r\nMIME-Version: 1.0\r\n"
                                 "Content-Type: text/plain; charset=windows-1252\r\n"
                                 "Content-Transfer-Encoding: quoted-printable\r\n"))
        << headers.toStdString();
    const qsizetype to = headers.indexOf("\r\nTo: ");
    // "\r\nTo: " has 6 bytes, and To is the last header, so 8 bytes less than the remaining length
    // also leaves out its closing CR LF. Unfolding removes the line breaks and keeps the blank
    // behind each, so the recipients come out separated by a comma and a blank.
    EXPECT_EQ(test::unfolded(headers.mid(to + 6, headers.size() - to - 8)),
              message.recipients.join(QStringLiteral(", ")).toLatin1());

    // Undoes the sending in reverse: the additional dot is taken off the lines as they went over
    // the wire, and only then are soft line breaks joined. The other way round, a dot doubled
    // after a soft break would remain in the text. chopped(2) drops the last CR LF, which would
    // otherwise add an empty line.
    QByteArrayList unstuffed;
    for (const QByteArray& line : test::crlfLines(data.mid(headerEnd + 4).chopped(2)))
        unstuffed.append(line.startsWith('.') ? line.mid(1) : line);
    EXPECT_EQ(test::decodeQuotedPrintable(unstuffed.join("\r\n")), message.body.join("\r\n"));
}

TEST(SmtpClient, AServerThatIsNotThereGivesTheSocketsMessage)
{
    Peer idle(Peer::send(Greeting), {});
    // The peer listens on its own port and is there because sendTo() needs one; the client is sent
    // to a port on which nothing listens.
    const Outcome outcome = sendTo(idle, plainMessage(), {}, test::unusedLoopbackPort());
    EXPECT_EQ(outcome.error, QStringLiteral("Connection refused"));
    EXPECT_EQ(outcome.progress, QStringList({QStringLiteral("  Sending Message: Minutes Email"),
                                             QStringLiteral("Connecting to 127.0.0.1")}))
        << "no connection, so nothing to disconnect";
}

// A name is resolved first (from the hosts file: no resolver is asked), and
// each of its addresses is tried until one accepts.
TEST(SmtpClient, AServerNameIsResolvedAndItsAddressesTried)
{
    Peer peer(Peer::send(Greeting), acceptingReplies());
    SmtpSettings settings;
    settings.host = QStringLiteral("localhost");
    settings.port = peer.port();
    QStringList progress;
    SmtpClient client(settings, [&](const QString& text) { progress.append(text); });
    EXPECT_NO_THROW(client.send(plainMessage()));
    // The peer listens on the IPv4 loopback address alone. Where localhost also stands for ::1,
    // the client must move on from a refused address to the next.
    EXPECT_TRUE(peer.finish().connected);
    EXPECT_TRUE(progress.contains(QStringLiteral("Connecting to localhost")));
    EXPECT_EQ(progress.last(), QStringLiteral("Disconnected"));
}

// A server whose connection queue is full never completes the connection:
// the connect limit ends the attempt.
TEST(SmtpClient, AConnectionThatIsNeverMadeEndsAfterTheConnectLimit)
{
    // The test never accepts a connection from this server, so what connects stays in its queue.
    QTcpServer full;
    full.setListenBacklogSize(0);
    ASSERT_TRUE(full.listen(QHostAddress::LocalHost, 0));
    // Takes the place in the queue, and must remain in scope until the send is over: closing it
    // could make room for the client.
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, full.serverPort());
    ASSERT_TRUE(filler.waitForConnected(2000));
    // Checks that a further connection really stays pending. Systems differ in how many they
    // complete beyond the backlog, and where this one is completed the client's would be too, so
    // the test is skipped.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, full.serverPort());
    if (probe.waitForConnected(200))
        GTEST_SKIP() << "this system completes connections beyond a full queue";
    // Gives up the pending attempt, so that it does not compete with the client's own.
    probe.abort();

    Peer unused(Peer::send(Greeting), {});
    // The connect limit's own message says that the limit ended the wait.
    const Outcome outcome = sendTo(unused, plainMessage(), {300ms, 5s}, full.serverPort());
    EXPECT_EQ(outcome.error,
              QStringLiteral("The mail server 127.0.0.1 could not be reached in time"));
    // No "Socket Connected" came, and so there is no "Disconnecting" either.
    EXPECT_EQ(outcome.progress.last(), QStringLiteral("Connecting to 127.0.0.1"));
}

TEST(SmtpClient, HeloNameIsAValidDomainNameOrAnAddressLiteral)
{
    const QHostAddress v4(QStringLiteral("127.0.0.1"));
    const QHostAddress v6(QStringLiteral("::1"));
    const QHostAddress mapped(QStringLiteral("::ffff:192.0.2.7"));
    // Names are used as they stand when they are valid domain names. An underscore, a blank, a
    // hyphen at either end, an empty label, a non-ASCII letter, a label of 64 characters (63 is
    // the most allowed) or no name at all leads to the address in brackets. IPv6 gets its prefix,
    // and an IPv4 address mapped into IPv6 is written as plain IPv4.
    const struct {
        QString host;
        QHostAddress local;
        QString expected;
    } cases[] = {
        {QStringLiteral("office-pc"), v4, QStringLiteral("office-pc")},
        {QStringLiteral("pc1.harnock.example"), v4, QStringLiteral("pc1.harnock.example")},
        {QStringLiteral("office_pc"), v4, QStringLiteral("[127.0.0.1]")},
        {QString(), v4, QStringLiteral("[127.0.0.1]")},
        {QStringLiteral("-pc"), v4, QStringLiteral("[127.0.0.1]")},
        {QStringLiteral("pc-"), v4, QStringLiteral("[127.0.0.1]")},
        {QStringLiteral("pc..example"), v4, QStringLiteral("[127.0.0.1]")},
        {QStringLiteral("b\u00fcro"), v4, QStringLiteral("[127.0.0.1]")},
        {QString(64, QLatin1Char('a')), v4, QStringLiteral("[127.0.0.1]")},
        {QStringLiteral("office pc"), v6, QStringLiteral("[IPv6:::1]")},
        {QStringLiteral("office pc"), mapped, QStringLiteral("[192.0.2.7]")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(heloName(c.host, c.local), c.expected) << c.host.toStdString();
}

namespace {

QByteArray ehlo()
{
    // The same name as in helo(). The client greets with EHLO when encryption is on, because it
    // then has to learn what the server offers.
    return "EHLO " +
           heloName(QHostInfo::localHostName(), QHostAddress(QHostAddress::LocalHost)).toLatin1() +
           "\r\n";
}

// An EHLO reply that offers STARTTLS, and what the server offers inside TLS.
const QByteArray OffersStartTls = "250-peer.test\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n";
const QByteArray OffersPlainAndLogin = "250-peer.test\r\n250-SIZE 0\r\n250 AUTH PLAIN LOGIN\r\n";
const QByteArray Authenticated = "235 2.7.0 Authentication successful\r\n";
const QByteArray Password = "Corr3ct-horse";
// AUTH PLAIN's initial response for keeper and Password.
const QByteArray PlainResponse = "AGtlZXBlcgBDb3JyM2N0LWhvcnNl";

// From RSET on, a server that accepts everything.
std::vector<Peer::Move> acceptingFromReset()
{
    // Answers to RSET, MAIL FROM, one RCPT TO, DATA, the final "." and QUIT. It fits messages with
    // a single recipient; a second one would take the 354 meant for DATA.
    return {Peer::send("250 reset\r\n"),        Peer::send("250 sender ok\r\n"),
            Peer::send("250 recipient ok\r\n"), Peer::send("354 go ahead\r\n"),
            Peer::send("250 queued\r\n"),       Peer::send("221 bye\r\n")};
}

std::vector<Peer::Move> operator+(std::vector<Peer::Move> first,
                                  const std::vector<Peer::Move>& then)
{
    // `first` is a copy that can be extended and returned. A braced list cannot be an operand of
    // an operator, which is why callers write out std::vector<Peer::Move> on the left.
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// After the greeting: PLAIN and LOGIN offered, the sign-in accepted, and
// everything after it.
std::vector<Peer::Move> signedInReplies()
{
    // Begins at the EHLO, so it fits a peer that speaks TLS from the first byte. With STARTTLS,
    // two more replies have to come before it.
    return std::vector<Peer::Move>{Peer::send(OffersPlainAndLogin), Peer::send(Authenticated)} +
           acceptingFromReset();
}

// Who the client signs in as.
struct Account {
    // The defaults match PlainResponse: a test that changes either value cannot compare with that
    // constant any more.
    QString user = QStringLiteral("keeper");
    QString password = QString::fromLatin1(Password);
};

// The client of the server that the test certificate names, trusting the
// test authority alone; it signs in as keeper unless told otherwise.
class SmtpClientTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp() also keeps the test body from running, so the tests need no check of
        // their own for missing certificates.
        if (!certificates().trustIn(m_trust))
            GTEST_SKIP() << "no test certificates: " << certificates().error().toStdString();
    }

    static const test::TestCertificates& certificates()
    {
        return test::TestCertificates::instance();
    }

    static test::PeerTls tls(bool fromFirstByte = false)
    {
        return tlsWith(certificates().server(), fromFirstByte);
    }
    static test::PeerTls tlsWith(const test::ServerIdentity& identity, bool fromFirstByte = false)
    {
        // With fromFirstByte false the certificate is merely kept ready; the peer uses it when the
        // script reaches a StartTls move.
        return {identity.certificate, identity.key, fromFirstByte};
    }

    static Outcome send(Peer& peer, SmtpSecurity security, Account account = {}, Limits limits = {},
                        const MailMessage& message = plainMessage())
    {
        return sendWith(
            peer, message, limits, std::nullopt,
            [&](SmtpSettings& settings) {
                settings.host = QString::fromLatin1(test::TestCertificates::ServerName);
                settings.security = security;
                settings.user = account.user;
            },
            account.password);
    }

private:
    // A member, so that the trust set up in SetUp() lasts through the test body and ends with the
    // fixture.
    std::optional<ScopedTrustStore> m_trust;
};

} // namespace

// The whole dialogue with STARTTLS and AUTH PLAIN, byte for byte on each side
// of the handshake, and the progress texts in order. Only what the server
// offers inside TLS counts: PLAIN, though the plain-text EHLO offered LOGIN
// alone.
TEST_F(SmtpClientTls, GoldenDialogueWithStartTlsAndAuthPlain)
{
    const ScopedClock clock(QDateTime(QDate(2002, 3, 12), QTime(8, 15, 2), QTimeZone(3600)));
    // The four replies in front answer the EHLO in plain text, STARTTLS, the EHLO inside TLS and
    // AUTH. The StartTls move sends its go-ahead unencrypted and then runs the server's side of
    // the handshake.
    Peer peer(Peer::send(Greeting),
              std::vector<Peer::Move>{Peer::send(OffersStartTls),
                                      Peer::startTls("220 2.0.0 Ready to start TLS\r\n"),
                                      Peer::send(OffersPlainAndLogin), Peer::send(Authenticated)} +
                  acceptingFromReset(),
              {}, tls());
    const Outcome outcome = send(peer, SmtpSecurity::StartTls);

    EXPECT_EQ(outcome.error, QString());
    const QByteArray plain = ehlo() + "STARTTLS\r\n";
    // The dialogue starts again with a second EHLO, because what was offered before the handshake
    // must not be used. The sign-in comes before RSET, the first of the mail commands.
    const QByteArray inTls = ehlo() + "AUTH PLAIN " + PlainResponse + "\r\n" +
                             "RSET\r\n"
                             "MAIL FROM:<keeper@harnock.example>\r\n"
                             "RCPT TO:<ann@a.example>\r\n"
                             "DATA\r\n"
                             "From: keeper@harnock.example\r\n"
                             "Subject: Minutes Email\r\n"
                             "Date: Tue, 12 Mar 2002 08:15:02 +0100\r\n"
                             "Message-ID: <...>\r\n"
                             "Content-Type: text/plain\r\n"
                             "To: ann@a.example\r\n"
                             "\r\n"
                             "Line one\r\n"
                             ".\r\n"
                             "QUIT\r\n";
    EXPECT_EQ(
        withMessageIdHidden(outcome.peer.received, QStringLiteral("harnock.example")).toStdString(),
        (plain + inTls).toStdString());
    // The peer notes how much it had received when the handshake was complete. Equality with the
    // plain part proves that nothing but EHLO and STARTTLS went out unencrypted; the handshake's
    // own bytes are not part of the record.
    EXPECT_EQ(outcome.peer.tlsFrom, plain.size());
    EXPECT_TRUE(outcome.peer.clientClosed);
    EXPECT_EQ(outcome.progress, QStringList({
                                    QStringLiteral("  Sending Message: Minutes Email"),
                                    QStringLiteral("Connecting to localhost"),
                                    QStringLiteral("Socket Connected"),
                                    QStringLiteral("Connected"),
                                    QStringLiteral("Starting TLS"),
                                    QStringLiteral("    TLS established"),
                                    QStringLiteral("    Authenticating"),
                                    QStringLiteral("    Authenticated"),
                                    QStringLiteral("    Successful Reset"),
                                    QStringLiteral("    To: ann@a.example"),
                                    QStringLiteral("    SMTP is ready for message"),
                                    QStringLiteral("    Waiting for acceptance"),
                                    QStringLiteral("    Message accepted"),
                                    QStringLiteral("Disconnecting"),
                                    QStringLiteral("Disconnected"),
                                }));
}

// TLS from the first byte: the handshake comes before the greeting, and
// nothing at all goes out in plain text.
TEST_F(SmtpClientTls, TlsFromTheFirstByteHandshakesBeforeTheGreeting)
{
    Peer peer(Peer::send(Greeting), signedInReplies(), {}, tls(true));
    const Outcome outcome = send(peer, SmtpSecurity::Tls);

    EXPECT_EQ(outcome.error, QString());
    // Encryption was complete before the first recorded byte.
    EXPECT_EQ(outcome.peer.tlsFrom, 0);
    // A single EHLO is enough here, since the first one is already inside TLS; the sign-in follows
    // it directly.
    EXPECT_TRUE(
        outcome.peer.received.startsWith(ehlo() + "AUTH PLAIN " + PlainResponse + "\r\nRSET\r\n"))
        << outcome.peer.received.toStdString();
    EXPECT_TRUE(outcome.peer.received.endsWith("\r\n.\r\nQUIT\r\n"));
    // "Connected" comes after "TLS established" here, whereas with STARTTLS it comes before
    // "Starting TLS": the greeting itself arrives encrypted.
    EXPECT_EQ(outcome.progress.mid(0, 9), QStringList({
                                              QStringLiteral("  Sending Message: Minutes Email"),
                                              QStringLiteral("Connecting to localhost"),
                                              QStringLiteral("Socket Connected"),
                                              QStringLiteral("Starting TLS"),
                                              QStringLiteral("    TLS established"),
                                              QStringLiteral("Connected"),
                                              QStringLiteral("    Authenticating"),
                                              QStringLiteral("    Authenticated"),
                                              QStringLiteral("    Successful Reset"),
                                          }));
}

// PLAIN where the server offers it, LOGIN where it offers only that, nothing
// without a user; user and password go out in UTF-8.
TEST_F(SmtpClientTls, SignsInWithPlainWhereOfferedOtherwiseWithLogin)
{
    const struct {
        const char* name;
        QByteArray offered; // the EHLO reply
        Account account;
        // One answer for each line of the sign-in: PLAIN sends everything in one line, while LOGIN
        // needs three answers, to the command, to the user and to the password.
        std::vector<Peer::Move> signIn; // the server's answers to the sign-in
        // An empty text requires RSET directly after EHLO, so a sign-in without a user would be
        // noticed. The same emptiness decides below whether "Authenticated" may be reported.
        QByteArray sent;                // what the client sends between EHLO and RSET
    } cases[] = {
        {"PLAIN first, whatever the order offered",
         "250-peer.test\r\n250 AUTH LOGIN CRAM-MD5 PLAIN\r\n",
         {},
         {Peer::send(Authenticated)},
         "AUTH PLAIN " + PlainResponse + "\r\n"},
        {"LOGIN, in the older AUTH= form",
         "250-peer.test\r\n250 AUTH=LOGIN\r\n",
         {QStringLiteral("j\u00fcrgen"), QStringLiteral("p\u00e4sswort")},
         {Peer::send("334 VXNlcm5hbWU6\r\n"), Peer::send("334 UGFzc3dvcmQ6\r\n"),
          Peer::send(Authenticated)},
         "AUTH LOGIN\r\nasO8cmdlbg==\r\ncMOkc3N3b3J0\r\n"},
        {"an empty password is sent as it stands",
         "250-peer.test\r\n250 AUTH PLAIN\r\n",
         {QStringLiteral("keeper"), QString()},
         {Peer::send(Authenticated)},
         "AUTH PLAIN AGtlZXBlcgA=\r\n"},
        {"no user, no sign-in",
         "250-peer.test\r\n250 AUTH PLAIN LOGIN\r\n",
         {QString(), QString()},
         {},
         ""},
    };
    for (const auto& c : cases) {
        Peer peer(Peer::send(Greeting),
                  std::vector<Peer::Move>{Peer::send(c.offered)} + c.signIn + acceptingFromReset(),
                  {}, tls(true));
        const Outcome outcome = send(peer, SmtpSecurity::Tls, c.account);
        EXPECT_EQ(outcome.error, QString()) << c.name;
        EXPECT_TRUE(outcome.peer.received.startsWith(ehlo() + c.sent + "RSET\r\n"))
            << c.name << ": " << outcome.peer.received.toStdString();
        EXPECT_EQ(outcome.progress.contains(QStringLiteral("    Authenticated")), !c.sent.isEmpty())
            << c.name;
    }
}

// Every refusal on the way to signing in ends the send before any mail
// command, with the message the user sees; only a permanent refusal of the
// credentials counts as their refusal. Nothing is left to plain text.
TEST_F(SmtpClientTls, RefusalsBeforeTheMailEndTheSend)
{
    const QByteArray plain = ehlo() + "STARTTLS\r\n";
    // Leads the client through STARTTLS; `offered` then answers the second EHLO. OffersStartTls
    // lists AUTH LOGIN in plain text, so in the cases where `offered` has no usable mechanism, a
    // client that remembered the first list would try to sign in and fail the test.
    const auto upgraded = [](QByteArray offered) {
        return std::vector<Peer::Move>{Peer::send(OffersStartTls), Peer::startTls("220 go\r\n"),
                                       Peer::send(std::move(offered))};
    };
    const struct {
        const char* name;
        std::vector<Peer::Move> replies;
        QString error;
        // True for the two 535 replies alone. A 454 may pass later, and a malformed reply says
        // nothing about the password, so neither may be taken as proof that it is wrong.
        bool credentialsRefused;
        // Null means not compared. When the server sends data ahead of TLS the client must stop
        // without QUIT: `plain` ends with the STARTTLS line.
        QByteArray received;
        // -1 when the send ended before the handshake, otherwise the length of what went out in
        // plain text.
        qsizetype tlsFrom;
    } cases[] = {
        {"STARTTLS not offered",
         {Peer::send("250-peer.test\r\n250 AUTH PLAIN LOGIN\r\n")},
         QStringLiteral("The mail server localhost does not offer STARTTLS"),
         false,
         ehlo() + "QUIT\r\n",
         -1},
        {"EHLO refused",
         {Peer::send("502 5.5.2 Command not recognized\r\n")},
         QStringLiteral("502 5.5.2 Command not recognized"),
         false,
         ehlo() + "QUIT\r\n",
         -1},
        {"STARTTLS refused",
         {Peer::send(OffersStartTls), Peer::send("454 4.7.0 TLS not available\r\n")},
         QStringLiteral("454 4.7.0 TLS not available"),
         false,
         plain + "QUIT\r\n",
         -1},
        {"data sent ahead of TLS, which could pass for words said inside it",
         {Peer::send(OffersStartTls), Peer::send("220 go\r\n250-peer.test\r\n250 AUTH PLAIN\r\n")},
         QStringLiteral("The mail server localhost sent data ahead of TLS"),
         false,
         plain,
         -1},
        {"no mechanism of ours", upgraded("250-peer.test\r\n250 AUTH CRAM-MD5 XOAUTH2\r\n"),
         QStringLiteral("The mail server localhost does not offer AUTH PLAIN or AUTH LOGIN"), false,
         plain + ehlo() + "QUIT\r\n", plain.size()},
        {"AUTH offered in plain text only", upgraded("250 peer.test\r\n"),
         QStringLiteral("The mail server localhost does not offer AUTH PLAIN or AUTH LOGIN"), false,
         plain + ehlo() + "QUIT\r\n", plain.size()},
        {"the PLAIN credentials refused",
         upgraded(OffersPlainAndLogin) +
             std::vector{Peer::send("535 5.7.8 Authentication credentials invalid\r\n")},
         QStringLiteral("535 5.7.8 Authentication credentials invalid"), true,
         plain + ehlo() + "AUTH PLAIN " + PlainResponse + "\r\nQUIT\r\n", plain.size()},
        {"the LOGIN password refused",
         upgraded("250-peer.test\r\n250 AUTH LOGIN\r\n") +
             std::vector{Peer::send("334 VXNlcm5hbWU6\r\n"), Peer::send("334 UGFzc3dvcmQ6\r\n"),
                         Peer::send("535 Incorrect authentication data\r\n")},
         QStringLiteral("535 Incorrect authentication data"), true,
         plain + ehlo() + "AUTH LOGIN\r\na2VlcGVy\r\nQ29ycjNjdC1ob3JzZQ==\r\nQUIT\r\n",
         plain.size()},
        {"a temporary failure keeps the credentials in doubt",
         upgraded(OffersPlainAndLogin) +
             std::vector{Peer::send("454 4.7.0 Temporary authentication failure\r\n")},
         QStringLiteral("454 4.7.0 Temporary authentication failure"),
         false,
         {},
         plain.size()},
        {"a reply to the credentials that is no reply",
         upgraded(OffersPlainAndLogin) + std::vector{Peer::send("5x5 what\r\n")},
         QStringLiteral("5x5 what"),
         false,
         {},
         plain.size()},
    };
    for (const auto& c : cases) {
        Peer peer(Peer::send(Greeting), c.replies, {}, tls());
        const Outcome outcome = send(peer, SmtpSecurity::StartTls);

        EXPECT_EQ(outcome.error, c.error) << c.name;
        EXPECT_EQ(outcome.credentialsRefused, c.credentialsRefused) << c.name;
        if (!c.received.isNull()) {
            EXPECT_EQ(outcome.peer.received.toStdString(), c.received.toStdString()) << c.name;
        }
        // RSET is the first command of the mail itself, so its absence proves that no sender,
        // recipient or message followed a failed sign-in.
        EXPECT_FALSE(outcome.peer.received.contains("RSET")) << c.name;
        EXPECT_EQ(outcome.peer.tlsFrom, c.tlsFrom) << c.name;
        EXPECT_FALSE(outcome.progress.contains(QStringLiteral("    Authenticated"))) << c.name;
        EXPECT_EQ(outcome.progress.mid(outcome.progress.size() - 2),
                  QStringList({QStringLiteral("Disconnecting"), QStringLiteral("Disconnected")}))
            << c.name;
    }
}

// A certificate that the trusted authorities do not vouch for, for the name
// the client asked for, ends the send at the handshake: after it not a byte
// goes out, not even QUIT.
TEST_F(SmtpClientTls, ACertificateThatCannotBeVerifiedEndsTheSend)
{
    const struct {
        const char* name;
        const test::ServerIdentity& identity;
        SmtpSecurity security;
        QString error;
        // Non-null in both cases, so "" demands that nothing at all was received. Neither text
        // ends with QUIT: once the certificate is in doubt, no further line may go to this server.
        QByteArray received;
    } cases[] = {
        {"a certificate for another name", certificates().otherName(), SmtpSecurity::StartTls,
         QStringLiteral("The certificate of localhost could not be verified: The host name did "
                        "not match any of the valid hosts for this certificate"),
         ehlo() + "STARTTLS\r\n"},
        {"a certificate of an authority not trusted", certificates().unknownAuthority(),
         SmtpSecurity::Tls,
         QStringLiteral("The certificate of localhost could not be verified: The issuer "
                        "certificate of a locally looked up certificate could not be found; No "
                        "certificates could be verified"),
         ""},
    };
    for (const auto& c : cases) {
        // The peer must start TLS at the same point as the client, or the handshake would fail for
        // a reason other than the certificate.
        const bool fromFirstByte = c.security == SmtpSecurity::Tls;
        // One script serves both cases. With TLS from the first byte the failed handshake ends the
        // run before even the greeting is sent, so the replies remain unused.
        Peer peer(Peer::send(Greeting),
                  {Peer::send(OffersStartTls), Peer::startTls("220 go\r\n"),
                   Peer::send(OffersPlainAndLogin), Peer::send(Authenticated)},
                  {}, tlsWith(c.identity, fromFirstByte));
        const Outcome outcome = send(peer, c.security);

        EXPECT_EQ(outcome.error, c.error) << c.name;
        EXPECT_EQ(outcome.peer.received.toStdString(), c.received.toStdString()) << c.name;
        // The handshake did not complete on the server's side either.
        EXPECT_EQ(outcome.peer.tlsFrom, -1) << c.name;
        EXPECT_TRUE(outcome.progress.contains(QStringLiteral("Starting TLS"))) << c.name;
        EXPECT_FALSE(outcome.progress.contains(QStringLiteral("    TLS established"))) << c.name;
        EXPECT_EQ(outcome.progress.last(), QStringLiteral("Disconnected")) << c.name;
    }
}

TEST_F(SmtpClientTls, TlsFromTheFirstByteWithAPlainTextServerFailsAtTheHandshake)
{
    // Without a certificate or fromFirstByte the peer sends its greeting as plain text, which the
    // client receives where it expects the server's part of the handshake.
    Peer peer(Peer::send(Greeting), {});
    const Outcome outcome = send(peer, SmtpSecurity::Tls);
    // Only the beginning is compared; the reason behind the colon is left open.
    EXPECT_TRUE(
        outcome.error.startsWith(QLatin1String("The mail server localhost could not start TLS: ")))
        << outcome.error.toStdString();
    EXPECT_EQ(outcome.progress.last(), QStringLiteral("Disconnected"));
}

// The reply limit holds for every new step, the handshake included.
TEST_F(SmtpClientTls, ASilentServerEndsTheSendAfterTheReplyLimitAtEveryNewStep)
{
    // In the first case the go-ahead is an ordinary Send, so the peer never starts its half of the
    // handshake. In the second it has no TLS at all and reads the client's opening bytes without
    // answering. The other two complete the handshake and fall silent inside TLS.
    const struct {
        const char* name;
        SmtpSecurity security;
        test::PeerTls tls;
        Peer::Move greeting;
        std::vector<Peer::Move> replies;
    } cases[] = {
        {"no handshake after the go-ahead to STARTTLS",
         SmtpSecurity::StartTls,
         tls(),
         Peer::send(Greeting),
         {Peer::send(OffersStartTls), Peer::send("220 go\r\n"), Peer::silent()}},
        {"no handshake from a server of TLS from the first byte",
         SmtpSecurity::Tls,
         {},
         Peer::silent(),
         {}},
        {"no answer to the EHLO inside TLS",
         SmtpSecurity::StartTls,
         tls(),
         Peer::send(Greeting),
         {Peer::send(OffersStartTls), Peer::startTls("220 go\r\n"), Peer::silent()}},
        {"no answer to the credentials",
         SmtpSecurity::Tls,
         tls(true),
         Peer::send(Greeting),
         {Peer::send(OffersPlainAndLogin), Peer::silent()}},
    };
    for (const auto& c : cases) {
        Peer peer(c.greeting, c.replies, {}, c.tls);
        const Outcome outcome = send(peer, c.security, {}, {5s, 300ms});
        // The handshake must report the same text as a missing reply, so the user sees one message
        // for a silent server whatever the step.
        EXPECT_EQ(outcome.error, QStringLiteral("The mail server did not answer in time"))
            << c.name;
        EXPECT_EQ(outcome.progress.last(), QStringLiteral("Disconnected")) << c.name;
        EXPECT_TRUE(outcome.peer.clientClosed) << c.name;
    }
}

// Inside TLS too, a server that reads slowly but steadily is given time, and
// one that stops reading is cut off.
TEST_F(SmtpClientTls, AServerThatReadsSlowlyInsideTlsIsGivenTimeAndOneThatStopsIsCutOff)
{
    for (const ReaderPace& c : readerPaces()) {
        Peer peer(Peer::send(Greeting), signedInReplies(), c.pace, tls(true));
        // The limit must start again with progress here as well, although encryption puts another
        // buffer between the client's writes and the socket.
        const Outcome outcome = send(peer, SmtpSecurity::Tls, {}, {5s, 500ms}, longMessage());
        EXPECT_EQ(outcome.error, c.error) << c.name;
        if (c.error.isEmpty()) {
            // The peer records the decrypted bytes, so the end of the message can be compared as
            // in plain text.
            EXPECT_TRUE(outcome.peer.received.endsWith(LongLine + "\r\n.\r\nQUIT\r\n")) << c.name;
        }
        EXPECT_EQ(outcome.progress.last(), QStringLiteral("Disconnected")) << c.name;
    }
}

// A password never goes out in plain text: a user without encryption is
// refused before connecting.
TEST_F(SmtpClientTls, AUserWithoutEncryptionIsRefusedBeforeConnecting)
{
    // This peer would take the message, so the refusal has to come from the client. The fixture's
    // default account supplies the user that makes encryption necessary.
    Peer peer(Peer::send(Greeting), acceptingReplies());
    const Outcome outcome = send(peer, SmtpSecurity::None);
    EXPECT_EQ(outcome.error, QStringLiteral("Authentication needs MailSecurity=starttls or tls"));
    EXPECT_FALSE(outcome.peer.connected);
    EXPECT_TRUE(outcome.progress.isEmpty());
}

// 8-bit text is announced with BODY=8BITMIME where the server offers it,
// and only for a body that goes as 8-bit text.
TEST_F(SmtpClientTls, EightBitTextIsAnnouncedWhereTheServerTakesIt)
{
    const QByteArray offers8Bit = "250-peer.test\r\n250-8BITMIME\r\n250 AUTH PLAIN\r\n";
    const QByteArray offersNo8Bit = "250-peer.test\r\n250 AUTH PLAIN\r\n";
    // The first two bodies both hold 8-bit text, once as valid UTF-8 and once not, and differ in
    // the server's offer. The last has 300 x 6 = 1,800 bytes, beyond the 998 of a line, so it goes
    // as quoted-printable: that is pure ASCII on the wire and needs no announcement, although the
    // text itself is not ASCII.
    const struct {
        const char* name;
        QByteArray offered;
        QByteArrayList body;
        QByteArray mailFrom;
    } cases[] = {
        {"8-bit text to a server that takes it",
         offers8Bit,
         {"Gr\xc3\xbc\xc3\x9f"
          "e"},
         "MAIL FROM:<keeper@harnock.example> BODY=8BITMIME\r\n"},
        {"8-bit text to a server that does not offer it",
         offersNo8Bit,
         {"Gr\xfc\xdf"
          "e"},
         "MAIL FROM:<keeper@harnock.example>\r\n"},
        {"ASCII", offers8Bit, {"Line one"}, "MAIL FROM:<keeper@harnock.example>\r\n"},
        {"quoted-printable",
         offers8Bit,
         {QByteArray("Gr\xfc\xdf"
                     "e ")
              .repeated(300)},
         "MAIL FROM:<keeper@harnock.example>\r\n"},
    };
    for (const auto& c : cases) {
        MailMessage message = plainMessage();
        message.body = c.body;
        Peer peer(Peer::send(Greeting),
                  std::vector<Peer::Move>{Peer::send(c.offered), Peer::send(Authenticated)} +
                      acceptingFromReset(),
                  {}, tls(true));
        const Outcome outcome = send(peer, SmtpSecurity::Tls, {}, {}, message);
        EXPECT_EQ(outcome.error, QString()) << c.name;
        // Each expected MAIL FROM line includes its CR LF, so an announcement that should not be
        // there fails the match just as a missing one does.
        EXPECT_TRUE(outcome.peer.received.contains("\r\nRSET\r\n" + c.mailFrom))
            << c.name << ": " << outcome.peer.received.left(300).toStdString();
    }
}
