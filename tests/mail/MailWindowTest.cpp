/*
 * Runs the editor's window against a scripted SMTP server on this machine and checks both ends:
 * the bytes the peer received, and the status texts, messages, files and quit count on the
 * editor's side. A test stores its settings, starts the form, builds a peer with its replies,
 * writes the peer's port to the settings file and then presses a button or calls the mail step
 * directly. Dialog answers are queued before the press that needs them, and finish() ends the peer
 * and hands over its record. The sign-in tests at the end do the same over TLS with a test
 * certificate.
 */
#include "Application.h"
#include "Clock.h"
#include "EditorFixture.h"
#include "Main.h"
#include "ProgramLocation.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "ScriptedSmtpPeer.h"
#include "SmtpClient.h"
#include "SmtpScripts.h"
#include "TempDir.h"
#include "TestCertificates.h"
#include "TrustStore.h"
#include "UserError.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHostInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

using namespace quillery;
using Peer = quillery::test::ScriptedSmtpPeer;
using namespace std::chrono_literals;

namespace {

// Records the text the status bar shows each time it is painted.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QStatusBar* bar)
        : m_bar(bar)
    {
        // No matching removal is needed: Qt drops a destroyed object from the event filters by
        // itself.
        bar->installEventFilter(this);
    }

    // An event filter runs before the bar handles the event, so the text read here is the one
    // about to be painted.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A bar may be repainted without a change of text, so a repeat of the last entry is
        // dropped; the same text coming back after another one is recorded again. The first paint
        // is recorded even when the text is empty.
        if (watched == m_bar && event->type() == QEvent::Paint &&
            (painted.isEmpty() || painted.last() != m_bar->currentMessage()))
            painted.append(m_bar->currentMessage());
        // False passes the event on; true would swallow the paint and the bar would not be drawn.
        return false;
    }

    QStringList painted;

private:
    QStatusBar* m_bar;
};

// Gives a file a write time counted in seconds from a fixed moment, so that the order of two files
// does not depend on when the test created them. ASSERT_EQ needs a void function, and its failure
// leaves this helper alone: the calling test runs on, marked as failed.
void setWriteTime(const QString& path, int secondsAfter)
{
    const qint64 at = QDateTime(QDate(2002, 3, 11), QTime(9, 0)).toSecsSinceEpoch() + secondsAfter;
    // The first entry is the access time, the second the write time; both get the same whole
    // second.
    const timespec times[2] = {{time_t(at), 0}, {time_t(at), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// There is no MailPort here, because a peer's port is known only once the peer exists; useServer()
// adds it.
const QByteArray MailSettings = "[Options]\r\nHostAddress=127.0.0.1\r\n"
                                "EmailFrom=Keeper <keeper@harnock.example>\r\n"
                                "EmailSubject=Minutes Email\r\n"
                                "[Emails]\r\n0=ann@a.example\r\n";

// The editor in a fresh folder on Tuesday 12 March 2002, with the automatic
// e-mail on and "Quit/Save" ending nothing but counted.
class MailWindow : public test::EditorFixture {
protected:
    // Hides the fixture's start(), hence the qualified call inside. The reference is good only as
    // long as `form` holds this window.
    TForm1& start(const QByteArray& settings = MailSettings)
    {
        EditorFixture::start(settings).show();
        return *form;
    }

    // Mails through `peer` with limits short enough for a silent server.
    void useServer(const Peer& peer)
    {
        // Must follow start(), which makes the form. The port still counts when written this late,
        // since the mail step takes it from the settings file.
        form->SettingsFile->writeString(QStringLiteral("Options"), QStringLiteral("MailPort"),
                                        QString::number(peer.port()));
        // A silent peer costs a test half a second; connecting may take longer.
        form->WinshoeSMTP1.setLimits({.connect = 5s, .reply = 500ms});
    }

    // Reads the rows from top to bottom and keeps empty ones, so a blank entry shows up in a
    // comparison.
    [[nodiscard]] QStringList recipients() const
    {
        QStringList lines;
        for (int i = 0; i < form->ListBox1->count(); ++i)
            lines.append(form->ListBox1->item(i)->text());
        return lines;
    }

    void press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

const Peer::Move Greeting = Peer::send("220 peer.test\r\n");

// The message data the peer got: from after the DATA command's reply to the
// end line.
QByteArray dataOf(const QByteArray& received)
{
    // The search strings fix the offsets below: "DATA\r\n" is 6 bytes long, and the end line is
    // found together with the line break before it.
    const qsizetype start = received.indexOf("DATA\r\n");
    const qsizetype end = received.indexOf("\r\n.\r\n");
    // A send that broke off before either mark gives an empty result instead of a wrong slice.
    if (start < 0 || end < 0)
        return {};
    // The 2 keeps the line break of the last data line. For "DATA\r\nHi\r\n.\r\n" start is 0 and
    // end is 8, so 4 bytes from offset 6 are taken: "Hi\r\n". Doubled dots stay doubled, as they
    // were on the wire.
    return received.mid(start + 6, end + 2 - start - 6);
}

// The first empty line parts headers from body, so later empty lines belong to the body. An empty
// result means either an empty body or no complete message; a test that must tell them apart looks
// at the raw bytes.
QByteArray bodyOf(const QByteArray& received)
{
    const QByteArray data = dataOf(received);
    const qsizetype end = data.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : data.mid(end + 4);
}

} // namespace

TEST_F(MailWindow, AddAppendsWhatWasTypedUnchangedAndCancelAddsAnEmptyLine)
{
    TForm1& w = start();
    dialogs.answerInput(QStringLiteral(" bob@b.example "));
    dialogs.answerInput(QString()); // Cancel, or OK on an empty field
    dialogs.answerInput(QStringLiteral("ann@a.example"));
    for (int i = 0; i < 3; ++i)
        press(w.Button7);

    EXPECT_EQ(recipients(),
              QStringList({QStringLiteral("ann@a.example"), QStringLiteral(" bob@b.example "),
                           QString(), QStringLiteral("ann@a.example")}));
    EXPECT_EQ(dialogs.prompts(),
              QStringList(3, QStringLiteral("Question: Please Enter an Email address")));
    // Fails if a press asked less often than expected and left an answer in the queue.
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(MailWindow, DeleteRemovesTheSelectedLineAndNothingWithoutASelection)
{
    TForm1& w = start("[Emails]\r\n0=a@x.example\r\n1=b@x.example\r\n2=c@x.example\r\n");
    press(w.Button8);
    EXPECT_EQ(recipients().size(), 3) << "nothing selected";

    w.ListBox1->setCurrentRow(1);
    press(w.Button8);
    EXPECT_EQ(recipients(),
              QStringList({QStringLiteral("a@x.example"), QStringLiteral("c@x.example")}));

    // The selection must not move on to the row that takes the deleted one's place, or a second
    // press would delete that one too.
    EXPECT_TRUE(w.ListBox1->selectedItems().isEmpty());
    press(w.Button8);
    EXPECT_EQ(recipients().size(), 2) << "a second press deletes nothing more";

    w.ListBox1->setCurrentRow(1);
    press(w.Button8);
    EXPECT_EQ(recipients(), QStringList(QStringLiteral("a@x.example")));
    EXPECT_TRUE(dialogs.messages().empty()) << "no confirmation, no message";
}

// "Quit/Save" mails the newest minutes file with the stored settings and the
// list as it stands, shows every progress text as it happens, and only then
// writes the day's file.
TEST_F(MailWindow, QuitSaveMailsTheNewestMinutesFirst)
{
    // The names contradict the write times on purpose: 031102 sorts after 030902 but is the older
    // file, so picking by name would mail the wrong one.
    const QString older = dir.write(QStringLiteral("031102.mnt"), "Older\r\n");
    setWriteTime(older, 0);
    // The text has a line starting with a dot, an empty line and two bytes above 127. The literal
    // is split after \xdf because the following "e" would otherwise be read as another hex digit.
    const QString newest =
        dir.write(QStringLiteral("030902.mnt"), "Topics: Budget\r\n.Dot line\r\n\r\nGr\xfc\xdf"
                                                "e\r\n");
    setWriteTime(newest, 100);

    TForm1& w = start();
    // Unsaved edits of the mail settings do not count; the list does.
    w.Edit33->setText(QStringLiteral("elsewhere.example"));
    w.edit34->setText(QStringLiteral("other@x.example"));
    w.Edit35->setText(QStringLiteral("Other subject"));
    // An entry with a display name: RCPT TO must carry the bare address, while the To header and
    // the status text keep the whole entry.
    w.ListBox1->addItem(QStringLiteral("Bob <bob@b.example>"));
    // The 2 stands for the two recipients, each of which needs a reply to its RCPT TO.
    Peer peer(Greeting, test::acceptingReplies(2));
    useServer(peer);
    // The window has to be on screen before the recorder starts; otherwise no paints would come,
    // or an early one with an empty text would head the list.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const PaintRecorder status(w.StatusBar1);

    press(w.Button1);
    const Peer::Record record = peer.finish();

    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'\n').toStdString();
    // The name depends on the machine that runs the test, so it is worked out with heloName()
    // instead of being written down.
    const QByteArray helo =
        "HELO " +
        heloName(QHostInfo::localHostName(), QHostAddress(QHostAddress::LocalHost)).toLatin1();
    // Commands are compared from the first byte, so an extra or reordered one fails. The sender is
    // the stored one, not the unsaved edit.
    EXPECT_TRUE(record.received.startsWith(helo +
                                           "\r\nRSET\r\nMAIL FROM:<keeper@harnock.example>\r\n"
                                           "RCPT TO:<ann@a.example>\r\nRCPT TO:<bob@b.example>\r\n"
                                           "DATA\r\n"))
        << record.received.toStdString();
    const QByteArray data = dataOf(record.received);
    // The comparison stops after the time because the zone offset that follows depends on the
    // machine.
    EXPECT_TRUE(
        data.startsWith("From: Keeper <keeper@harnock.example>\r\nSubject: Minutes Email\r\n"
                        "Date: Tue, 12 Mar 2002 08:15:02 "))
        << data.toStdString();
    EXPECT_TRUE(data.contains("\r\nTo: ann@a.example,Bob <bob@b.example>\r\n\r\n"));
    // The whole body is compared: the introduction with the file's path, an empty line, then the
    // minutes. ".Dot line" arrives as "..Dot line", since SMTP doubles a leading dot to tell it
    // from the end line, and the bytes FC and DF arrive unchanged.
    EXPECT_EQ(bodyOf(record.received).toStdString(),
              "This message is auto-generated by the Quillery Application (v 2.1)\r\n"
              "The file: " +
                  newest.toStdString() +
                  "  is being sent.\r\n"
                  "This information is confidential.\r\n"
                  "\r\n"
                  "Topics: Budget\r\n"
                  "..Dot line\r\n"
                  "\r\n"
                  "Gr\xfc\xdf"
                  "e\r\n");
    EXPECT_TRUE(record.received.endsWith("\r\n.\r\nQUIT\r\n"));

    // An exact list: a text that was set but replaced before the bar could paint would be missing
    // here, even though the last message would still be right.
    EXPECT_EQ(status.painted, QStringList({
                                  QStringLiteral("  Sending Message: Minutes Email"),
                                  QStringLiteral("Connecting to 127.0.0.1"),
                                  QStringLiteral("Socket Connected"),
                                  QStringLiteral("Connected"),
                                  QStringLiteral("    Successful Reset"),
                                  QStringLiteral("    To: ann@a.example"),
                                  QStringLiteral("    To: Bob <bob@b.example>"),
                                  QStringLiteral("    SMTP is ready for message"),
                                  QStringLiteral("    Waiting for acceptance"),
                                  QStringLiteral("    Message accepted"),
                                  QStringLiteral("Disconnecting"),
                                  QStringLiteral("Disconnected"),
                              }))
        << "each text painted as it happened";
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("Disconnected"));
    // The component keeps the settings of the send, including the port that was written after the
    // window started.
    EXPECT_EQ(w.WinshoeSMTP1.settings().port, peer.port());
    EXPECT_EQ(w.WinshoeSMTP1.settings().host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(QFile::exists(w.OutputFilePath)) << "the day's file follows the accepted mail";
}

// A failed mail stops "Quit/Save": the message is shown and nothing is
// written, so the user can mend things and press it again.
TEST_F(MailWindow, QuitSaveWritesNothingWhenTheMailFails)
{
    // Each case is one way for the mail to fail, either in the settings or files before a
    // connection or in the dialogue with the server. The replies are used up in the order of the
    // client's commands: for the refused recipient HELO, RSET, MAIL FROM and then RCPT TO, which
    // gets the 550.
    const struct {
        const char* name;
        QByteArray settings;
        // Sets up files in the case's folder before the window exists; empty for a case that needs
        // none.
        std::function<void(const test::TempDir&)> prepare;
        Peer::Move greeting;
        std::vector<Peer::Move> replies;
        // The text as the message box shows it. A server's reply gains a full stop there that the
        // server did not send.
        QString shown;
        // False for failures that must be found before the server is contacted at all.
        bool connects;
    } cases[] = {
        {"a refused recipient",
         MailSettings,
         {},
         Greeting,
         {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"), Peer::send("250 ok\r\n"),
          Peer::send("550 5.1.1 <ann@a.example>: unknown user\r\n")},
         QStringLiteral("550 5.1.1 <ann@a.example>: unknown user."),
         true},
        {"a greeting other than 220",
         MailSettings,
         {},
         Peer::send("554 go away\r\n"),
         {},
         QStringLiteral("554 go away."),
         true},
        {"a silent server",
         MailSettings,
         {},
         Peer::silent(),
         {},
         QStringLiteral("The mail server did not answer in time."),
         true},
        {"the connection closed in the middle of DATA",
         MailSettings,
         {},
         Greeting,
         {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"), Peer::send("250 ok\r\n"),
          Peer::send("250 ok\r\n"), Peer::send("354 go\r\n"), Peer::close()},
         QStringLiteral("The remote host closed the connection."),
         true},
        {"EmailFrom stored empty",
         "[Options]\r\nHostAddress=127.0.0.1\r\nEmailFrom=\r\n[Emails]\r\n0=a@x\r\n",
         {},
         Greeting,
         test::acceptingReplies(1),
         QStringLiteral("From not specified."),
         false},
        {"an empty recipient list",
         "[Options]\r\nHostAddress=127.0.0.1\r\n",
         {},
         Greeting,
         test::acceptingReplies(1),
         QStringLiteral("TO not specified."),
         false},
        {"a newest minutes entry that is a folder", MailSettings,
         [](const test::TempDir& d) { QDir().mkdir(d.file(QStringLiteral("031102.mnt"))); },
         Greeting, test::acceptingReplies(1), QStringLiteral("File access denied."), false},
        // Settings that mean nothing are refused before any question.
        {"an unknown MailSecurity",
         "[Options]\r\nHostAddress=127.0.0.1\r\nMailSecurity=ssl\r\nMailUser=keeper\r\n"
         "[Emails]\r\n0=a@x\r\n",
         {},
         Greeting,
         test::acceptingReplies(1),
         QStringLiteral("Unknown MailSecurity value \"ssl\""),
         false},
        {"a user without encryption",
         "[Options]\r\nHostAddress=127.0.0.1\r\nMailUser=keeper\r\n[Emails]\r\n0=a@x\r\n",
         {},
         Greeting,
         test::acceptingReplies(1),
         QStringLiteral("Authentication needs MailSecurity=starttls or tls."),
         false},
        {"a MailPort that is no port",
         "[Options]\r\nHostAddress=127.0.0.1\r\nMailPort=smtp\r\n[Emails]\r\n0=a@x\r\n",
         {},
         Greeting,
         test::acceptingReplies(1),
         QStringLiteral("Invalid MailPort value \"smtp\""),
         false},
        {"a user and no recipient",
         "[Options]\r\nHostAddress=127.0.0.1\r\nMailSecurity=tls\r\nMailUser=keeper\r\n",
         {},
         Greeting,
         test::acceptingReplies(1),
         QStringLiteral("TO not specified."),
         false},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, program path and window instead of the fixture's, so
        // nothing carries over. The path and the settings file must be in place before TForm1 is
        // made, and the reverse order of destruction removes the window before them.
        const test::TempDir folder;
        const ScopedProgramPath program(folder.file(QStringLiteral("quilledit")));
        test::writeBytes(folder.file(QStringLiteral("quilledit.INI")), c.settings);
        // Calling an empty std::function would throw, so it is tested first.
        if (c.prepare)
            c.prepare(folder);
        test::ScriptedDialogs shown;
        int quitCount = 0;
        TForm1 w;
        // Counts instead of quitting, which keeps the test program running.
        w.QuitApplication = [&] { ++quitCount; };
        w.show();
        Peer peer(c.greeting, c.replies);
        // The case with its own MailPort must keep it: writing the peer's port over "smtp" would
        // remove the very error it tests.
        if (!c.settings.contains("MailPort=")) {
            w.SettingsFile->writeString(QStringLiteral("Options"), QStringLiteral("MailPort"),
                                        QString::number(peer.port()));
        }
        // The connect limit is left out and so takes its default; the reply limit bounds the wait
        // for the silent server.
        w.WinshoeSMTP1.setLimits({.reply = 500ms});

        QTest::mouseClick(w.Button1, Qt::LeftButton);
        const Peer::Record record = peer.finish();

        // Comparing the whole list also proves that the failure is reported once and not followed
        // by a second message.
        EXPECT_EQ(shown.messageTexts(), QStringList(c.shown)) << c.name;
        // Matters for the cases with a MailUser: the fault in the settings is reported before a
        // password is asked for.
        EXPECT_TRUE(shown.passwordPrompts().isEmpty()) << c.name;
        EXPECT_FALSE(QFile::exists(w.OutputFilePath)) << c.name;
        EXPECT_EQ(quitCount, 0) << c.name;
        EXPECT_TRUE(w.isVisible()) << c.name;
        EXPECT_EQ(record.connected, c.connects) << c.name;
        if (c.connects) {
            EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("Disconnected")) << c.name;
            // Without the end line the server has no complete message, even where the connection
            // broke inside DATA.
            EXPECT_FALSE(record.received.contains("\r\n.\r\n")) << c.name << ": no message ended";
        }
    }
}

// A minutes file whose path names no file of this system is refused before
// the mail: no mail goes out for a save that is bound to fail (and again at
// each retry), and a foreign folder part never sends the minutes of the
// folder the editor was started from instead.
TEST_F(MailWindow, AnOutputFolderThatNamesNoFolderHereIsRefusedBeforeTheMail)
{
    // Serves only to build the overlong path and must stay empty.
    const test::TempDir elsewhere;
    const struct {
        const char* name;
        QByteArray saveDir;
    } cases[] = {
        {"a Windows drive", "C:\\Minutes\\"},
        {"a network share", "\\\\server\\share\\"},
        {"a path too long",
         elsewhere.file(QString(300, QLatin1Char('d')) + QLatin1Char('/')).toUtf8()},
    };
    // The backslash is an ordinary character in file names here, so "C:\Minutes\" would count as a
    // relative name and lead to the current folder. This folder plays that part and holds minutes
    // that must not be mailed.
    const test::TempDir startedIn;
    const test::ScopedCurrentFolder current(startedIn.path());
    dir.write(QStringLiteral("031102.mnt"), "Yesterday\r\n");
    startedIn.write(QStringLiteral("031102.mnt"), "Yesterday\r\n");
    for (const auto& c : cases) {
        test::ScriptedDialogs shown;
        // Starts a new window for every case; `w` from the round before is not used again.
        TForm1& w = start("[Options]\r\nHostAddress=127.0.0.1\r\nSaveDir=" + c.saveDir +
                          "\r\n[Emails]\r\n0=ann@a.example\r\n");
        Peer peer(Greeting, test::acceptingReplies(1));
        useServer(peer);

        press(w.Button1);
        EXPECT_FALSE(peer.finish().connected) << c.name;
        EXPECT_EQ(shown.messageTexts(), QStringList{QStringLiteral("Invalid filename.")})
            << c.name << ": " << shown.messageTexts().join(u' ').toStdString();
        EXPECT_EQ(quits, 0) << c.name;
        EXPECT_TRUE(w.isVisible()) << c.name;
        // The listing shows both that the old minutes are untouched and that no day's file was
        // made under an odd name.
        EXPECT_EQ(test::filesUnder(startedIn.path()), QStringList{QStringLiteral("031102.mnt")})
            << c.name;
        EXPECT_EQ(test::filesUnder(dir.path()),
                  QStringList({QStringLiteral("031102.mnt"), QStringLiteral("quilledit.INI")}))
            << c.name;
        EXPECT_TRUE(test::filesUnder(elsewhere.path()).isEmpty()) << c.name;
    }
}

// After "..." the folder that "Current Output File:" shows is searched, while
// the day's file keeps its path.
TEST_F(MailWindow, TheNewestFileOfTheShownFolderIsMailed)
{
    const test::TempDir chosen;
    // The extension in capitals shows that the search ignores case.
    const QString minutes = chosen.write(QStringLiteral("030802.MNT"), "Chosen\r\n");
    dir.write(QStringLiteral("031102.mnt"), "Program folder\r\n");
    TForm1& w = start();
    const QString outputFile = w.OutputFilePath;
    // No file of this name exists in the chosen folder; only the folder part matters to the
    // search.
    w.Edit7->setText(chosen.file(QStringLiteral("031202.mnt")));
    Peer peer(Greeting, test::acceptingReplies(1));
    useServer(peer);

    // Called directly and not through "Quit/Save", so no day's file is written and no quit is
    // counted.
    w.MailNewestMinutes();
    const Peer::Record record = peer.finish();

    EXPECT_TRUE(bodyOf(record.received)
                    .contains("The file: " + minutes.toLocal8Bit() + "  is being sent.\r\n"));
    EXPECT_TRUE(bodyOf(record.received).endsWith("\r\n\r\nChosen\r\n"));
    EXPECT_EQ(w.OutputFilePath, outputFile);
    EXPECT_EQ(w.WinshoeSMTP1.message().body.last(), QByteArray("Chosen"))
        << "the message stays until the next mail";
}

// The introduction is left out as well: the end line follows straight after the empty line that
// closes the headers.
TEST_F(MailWindow, WithoutMinutesTheMailHasAnEmptyBody)
{
    TForm1& w = start();
    Peer peer(Greeting, test::acceptingReplies(1));
    useServer(peer);
    w.MailNewestMinutes();
    const Peer::Record record = peer.finish();
    EXPECT_TRUE(record.received.contains("\r\nTo: ann@a.example\r\n\r\n.\r\nQUIT\r\n"))
        << record.received.toStdString();
}

TEST_F(MailWindow, WithTheAutomaticEmailOffQuitSaveNeitherMailsNorReports)
{
    dir.write(QStringLiteral("031102.mnt"), "Minutes\r\n");
    TForm1& w = start();
    // click() acts as a user would and emits clicked(), which setChecked() does not. The assertion
    // after it also proves that the box was on at the start.
    w.CheckBox1->click();
    ASSERT_FALSE(w.CheckBox1->isChecked());
    Peer peer(Greeting, test::acceptingReplies(1));
    useServer(peer);

    press(w.Button1);
    EXPECT_FALSE(peer.finish().connected);
    EXPECT_EQ(w.StatusBar1->currentMessage(), QString());
    EXPECT_TRUE(w.WinshoeSMTP1.message().body.isEmpty()) << "no search either";
}

namespace {

const QByteArray SignInSettings = "[Options]\r\nHostAddress=localhost\r\nMailSecurity=tls\r\n"
                                  "MailUser=keeper\r\n"
                                  "EmailFrom=Keeper <keeper@harnock.example>\r\n"
                                  "EmailSubject=Minutes Email\r\n"
                                  "[Emails]\r\n0=ann@a.example\r\n";
// SignIn below holds this value in base64, so the two must change together.
const QString Password = QStringLiteral("Corr3ct-horse");
// AUTH PLAIN for keeper with Password.
const QByteArray SignIn = "AUTH PLAIN AGtlZXBlcgBDb3JyM2N0LWhvcnNl\r\n";

// A server of TLS from the first byte with the test certificate for
// localhost, offering AUTH PLAIN and answering the credentials with
// `verdict`; after an accepting verdict, `afterSignIn` follows.
std::unique_ptr<Peer> signInServer(const QByteArray& verdict,
                                   std::vector<Peer::Move> afterSignIn = {})
{
    const test::ServerIdentity& identity = test::TestCertificates::instance().server();
    // The first move answers the client's EHLO. "250-" marks a line with more to follow and "250 "
    // the last one, so the offer of AUTH PLAIN closes the reply.
    std::vector<Peer::Move> replies = {Peer::send("250-peer.test\r\n250 AUTH PLAIN\r\n"),
                                       Peer::send(verdict)};
    // With a refusing verdict this adds nothing, and the script ends at the refusal.
    replies.insert(replies.end(), afterSignIn.begin(), afterSignIn.end());
    return std::make_unique<Peer>(Greeting, std::move(replies), Peer::DataPace{},
                                  test::PeerTls{identity.certificate, identity.key, true});
}

std::vector<Peer::Move> acceptingAfterSignIn()
{
    // After the erase the list starts with the reply to RSET, the command that comes right after
    // the sign-in.
    std::vector<Peer::Move> replies = test::acceptingReplies(1);
    replies.erase(replies.begin()); // no HELO: the sign-in came before
    return replies;
}

// The editor signing in to a server of its own over TLS, on a machine whose
// desktop has no keyring (see NoKeyring.cpp).
class SignedInMail : public MailWindow {
protected:
    void SetUp() override
    {
        const test::TestCertificates& certificates = test::TestCertificates::instance();
        // The test certificate is trusted only while m_trust is filled. Without certificates the
        // skip in SetUp keeps the test body from running.
        if (!certificates.trustIn(m_trust))
            GTEST_SKIP() << "no test certificates: " << certificates.error().toStdString();
    }

    // Mails once through `peer` and tells what the server got.
    Peer::Record mailThrough(TForm1& w, Peer& peer, QString* error = nullptr)
    {
        w.SettingsFile->writeString(QStringLiteral("Options"), QStringLiteral("MailPort"),
                                    QString::number(peer.port()));
        w.WinshoeSMTP1.setLimits({.reply = 5s});
        try {
            // Called directly, the mail step throws its UserError to the caller; pressing
            // "Quit/Save" would turn it into a message box.
            w.MailNewestMinutes();
        } catch (const UserError& e) {
            // A test that expects a failure passes `error` and checks the text itself; for the
            // others a failed send fails the test here.
            if (error != nullptr)
                *error = e.message();
            else
                ADD_FAILURE() << "the send failed: " << e.message().toStdString();
        }
        // Reached after a failed send too, so the peer is ended and its record is there in both
        // cases.
        return peer.finish();
    }

private:
    // Optional because it is filled in SetUp and not on construction; it then lasts until the
    // fixture is destroyed.
    std::optional<ScopedTrustStore> m_trust;
};

const QString PasswordQuestion = QStringLiteral("Question: Password for keeper at localhost:");

} // namespace

// Without a keyring the password is asked for once in a run and kept in
// memory only: never in the settings file or on the screen.
TEST_F(SignedInMail, WithoutAKeyringThePasswordIsAskedForOncePerRun)
{
    TForm1& w = start(SignInSettings);
    const PaintRecorder status(w.StatusBar1);
    dialogs.answerPassword(Password);
    // Each round has a new server on a new port, so the second sign-in can only come from what the
    // editor kept.
    for (int send = 0; send < 2; ++send) {
        const std::unique_ptr<Peer> peer = signInServer("235 ok\r\n", acceptingAfterSignIn());
        const Peer::Record record = mailThrough(w, *peer);
        // RSET directly after the credentials shows that the first answer was accepted and no
        // second attempt was made.
        EXPECT_TRUE(record.received.contains("\r\n" + SignIn + "RSET\r\n")) << "send " << send;
        EXPECT_TRUE(record.received.endsWith("\r\n.\r\nQUIT\r\n")) << "send " << send;
    }
    EXPECT_EQ(dialogs.passwordPrompts(), QStringList(PasswordQuestion)) << "asked once";
    EXPECT_TRUE(status.painted.contains(QStringLiteral("    Authenticated")));
    for (const QString& text : status.painted)
        EXPECT_FALSE(text.contains(Password)) << text.toStdString();
    EXPECT_FALSE(test::readBytes(w.SettingsFile->path()).contains(Password.toLatin1()));

    // The next run knows nothing of it.
    form.reset();
    // `w` went with form.reset() and must not be used from here on. The new window gets the
    // settings file that the first run left, so a password stored there would show itself by a
    // missing question.
    TForm1& next = start(test::readBytes(dir.file(QStringLiteral("quilledit.INI"))));
    dialogs.answerPassword(Password);
    const std::unique_ptr<Peer> peer = signInServer("235 ok\r\n", acceptingAfterSignIn());
    mailThrough(next, *peer);
    // The count covers both runs: one question in each.
    EXPECT_EQ(dialogs.passwordPrompts(), QStringList(2, PasswordQuestion));
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_TRUE(dialogs.messages().empty());
}

// A password that the server accepted stays, even when the mail then fails;
// one that it refuses is shown as the server's reply and forgotten, so that
// the next "Quit/Save" asks again.
TEST_F(SignedInMail, AnAcceptedPasswordIsKeptAndARefusedOneForgotten)
{
    TForm1& w = start(SignInSettings);
    dialogs.answerPassword(Password);
    QString error;
    // The 235 comes before the 550, so the send fails only after the password has proved right.
    const std::unique_ptr<Peer> refusingRecipient =
        signInServer("235 ok\r\n", {Peer::send("250 reset\r\n"), Peer::send("250 sender ok\r\n"),
                                    Peer::send("550 5.1.1 <ann@a.example>: unknown user\r\n")});
    mailThrough(w, *refusingRecipient, &error);
    EXPECT_EQ(error, QStringLiteral("550 5.1.1 <ann@a.example>: unknown user"));
    EXPECT_EQ(dialogs.passwordPrompts().size(), 1);

    // The kept password, refused now: "Quit/Save" shows the reply and stops.
    const std::unique_ptr<Peer> refusing =
        signInServer("535 5.7.8 Authentication credentials invalid\r\n");
    // Every server has its own port, so the setting must be renewed before each press.
    w.SettingsFile->writeString(QStringLiteral("Options"), QStringLiteral("MailPort"),
                                QString::number(refusing->port()));
    press(w.Button1);
    EXPECT_TRUE(refusing->finish().received.contains(SignIn)) << "the kept password was tried";
    // Still the one question from the first send: the kept password was used without asking.
    EXPECT_EQ(dialogs.passwordPrompts().size(), 1) << "not asked again before the refusal";
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList(QStringLiteral("535 5.7.8 Authentication credentials invalid.")));
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(QFile::exists(w.OutputFilePath));

    // The next "Quit/Save" asks again, and this time the mail goes out.
    dialogs.answerPassword(QStringLiteral("New-0ne"));
    const std::unique_ptr<Peer> accepting = signInServer("235 ok\r\n", acceptingAfterSignIn());
    w.SettingsFile->writeString(QStringLiteral("Options"), QStringLiteral("MailPort"),
                                QString::number(accepting->port()));
    press(w.Button1);
    // These credentials differ from SignIn, so the new answer was sent and not the refused
    // password.
    EXPECT_TRUE(accepting->finish().received.contains("AUTH PLAIN AGtlZXBlcgBOZXctMG5l\r\n"));
    EXPECT_EQ(dialogs.passwordPrompts(), QStringList(2, PasswordQuestion));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(dialogs.allAnswered());
}

// Cancel in the password box: nothing goes out, and "Quit/Save" stops with a
// message.
TEST_F(SignedInMail, CancellingThePasswordBoxSendsNothing)
{
    TForm1& w = start(SignInSettings);
    // nullopt stands for Cancel.
    dialogs.answerPassword(std::nullopt);
    const std::unique_ptr<Peer> peer = signInServer("235 ok\r\n", acceptingAfterSignIn());
    w.SettingsFile->writeString(QStringLiteral("Options"), QStringLiteral("MailPort"),
                                QString::number(peer->port()));
    press(w.Button1);
    // The password is asked for before the connection is opened, so the server sees nothing at
    // all, not even a connection that is dropped.
    EXPECT_FALSE(peer->finish().connected);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList(QStringLiteral("No password was given for keeper at localhost.")));
    EXPECT_EQ(quits, 0);
}
