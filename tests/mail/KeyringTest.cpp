/*
 * Sends mail from the editor's window through a real mail server and checks, after each send,
 * where the password is kept. A global environment first starts a session bus and a keyring daemon
 * under a temporary home; if that fails it leaves the reason in a static string, which the fixture
 * reads in order to skip. The fixture then starts an exim with one account, writes the editor's
 * settings around its port and clears the keyring entry. The tests supply the password through a
 * scripted dialog or straight into the keyring, click the button, and compare deliveries,
 * questions asked and the entry left behind. The bus address reaches the code under test through
 * the process environment, so the environment has to be set up before anything connects to a bus.
 */
#include "KeyringPasswordStore.h"
#include "LocalExim.h"
#include "Main.h"
#include "ProgramLocation.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TestCertificates.h"
#include "TrustStore.h"

#include <qt6keychain/keychain.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace quillery;
using namespace std::chrono_literals;

namespace {

// A session bus of the tests' own with an unlocked gnome-keyring on it, in
// which this whole binary runs from its start, so that the keyring of
// whoever runs the tests is never touched. The bus starts no services of
// its own: the keyring is the one started here or none.
class PrivateKeyring final : public ::testing::Environment {
public:
    // A failure here sets error() and returns instead of failing the run. The order is forced: the
    // bus prints its address only after it has started, and the keyring needs that address in its
    // environment to register there.
    void SetUp() override
    {
        const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyringDaemon =
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        m_busSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
        if (busDaemon.isEmpty() || keyringDaemon.isEmpty() || m_busSend.isEmpty()) {
            error() = QStringLiteral("dbus-daemon, dbus-send or gnome-keyring-daemon is missing "
                                     "(the dbus and gnome-keyring packages, which scripts/setup.sh "
                                     "installs)");
            return;
        }
        const QString home = m_home.path();
        const QString runtime = home + QStringLiteral("/run");
        QDir().mkpath(runtime);
        // Mode 0700, which the XDG rules demand of a runtime directory: owned by the user and
        // closed to everyone else.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A copy for the two daemons. The test process keeps its own HOME and XDG paths; of all
        // that is set here it later takes over the bus address alone.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

        // The configuration names no service directory, which is why this bus has nothing it could
        // start on request.
        const QString config = home + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n"
                "  <type>session</type>\n"
                "  <listen>unix:path=" +
                QFile::encodeName(home) +
                "/bus</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n") < 0) {
            error() = QStringLiteral("cannot write the bus configuration");
            return;
        }
        // QFile buffers what is written, so the file must be closed, and thereby flushed, before
        // the daemon reads it.
        file.close();

        m_bus.setProcessEnvironment(environment);
        // With --nofork the daemon stays the child of m_bus, so that TearDown() can end it.
        // --print-address=1 makes it write its address to file descriptor 1, the standard output
        // read below.
        m_bus.start(busDaemon, {QStringLiteral("--config-file=") + config,
                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QByteArray address;
        const QDeadlineTimer busDeadline(10'000);
        // The address may arrive in pieces, so reading goes on to the line end. A bus that exits,
        // or says nothing for ten seconds, ends the loop without one.
        while (!address.endsWith('\n') && !busDeadline.hasExpired() &&
               m_bus.state() != QProcess::NotRunning) {
            m_bus.waitForReadyRead(100);
            address += m_bus.readAllStandardOutput();
        }
        if (!address.endsWith('\n')) {
            error() = QStringLiteral("the session bus did not start: ") +
                      QString::fromLocal8Bit(m_bus.readAllStandardError());
            return;
        }
        m_address = address.trimmed();
        // Before anything of ours can connect to a bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
        // `environment` was copied before the qputenv() above, so the address has to be added to
        // it as well; otherwise the keyring would start with whatever bus address the tests
        // inherited.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QString::fromLocal8Bit(m_address));

        m_keyring.setProcessEnvironment(environment);
        m_keyring.setProcessChannelMode(QProcess::MergedChannels);
        m_keyring.start(keyringDaemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                        QStringLiteral("--components=secrets")});
        // The keyring's own password, on standard input.
        m_keyring.write("keyring-of-the-tests");
        // The daemon reads the password up to the end of its input, so the channel has to be
        // closed before it can go on.
        m_keyring.closeWriteChannel();
        const QDeadlineTimer keyringDeadline(10'000);
        while (!secretServiceRuns()) {
            if (keyringDeadline.hasExpired() || m_keyring.state() == QProcess::NotRunning) {
                error() = QStringLiteral("gnome-keyring-daemon did not start: ") +
                          QString::fromLocal8Bit(m_keyring.readAll());
                return;
            }
            // Waiting for the daemon's end doubles as the pause between two polls: it lasts at
            // most 50 ms, and returns at once if the daemon exits, which the next pass then
            // reports.
            m_keyring.waitForFinished(50);
        }
    }

    void TearDown() override
    {
        // The keyring is ended first, while the bus it is connected to still runs. Processes that
        // SetUp() never got to start are in state NotRunning and are passed over, so this also
        // works after an early return there.
        for (QProcess* process : {&m_keyring, &m_bus}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(2000);
            }
        }
    }

    // Why the keyring is not there; empty when it runs.
    static QString& error()
    {
        // A static, because the fixtures have no pointer to the environment object; as a local one
        // it is built on first use, whoever calls first.
        static QString reason;
        return reason;
    }

private:
    // Asks the bus itself whether someone owns the name org.freedesktop.secrets, which happens
    // once the keyring has registered. dbus-send does the asking, so the test process opens no bus
    // connection of its own for it. An answer that takes over five seconds counts as no, and the
    // caller polls again.
    bool secretServiceRuns()
    {
        QProcess ask;
        ask.start(m_busSend,
                  {QStringLiteral("--bus=") + QString::fromLocal8Bit(m_address),
                   QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                   QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.secrets")});
        if (!ask.waitForFinished(5000)) {
            ask.kill();
            ask.waitForFinished(1000);
            return false;
        }
        return ask.readAllStandardOutput().contains("boolean true");
    }

    // Declared ahead of the processes, and so destroyed after them: members go in reverse order,
    // and the folder must outlast the daemons that use it.
    QTemporaryDir m_home;
    QString m_busSend;
    QByteArray m_address;
    QProcess m_bus;
    QProcess m_keyring;
};

// Registered during static initialisation, so Google Test knows the environment before it runs any
// test; it calls SetUp() ahead of the first test, TearDown() after the last, and deletes the
// object.
[[maybe_unused]] ::testing::Environment* const g_keyring =
    ::testing::AddGlobalTestEnvironment(new PrivateKeyring);

// Key is the user and the server as MailUser and HostAddress in the fixture's settings give them;
// if one side changes alone, the helpers below look at an entry the editor does not use.
const QString Service = QStringLiteral("quilledit");
const QString Key = QStringLiteral("keeper@localhost");
const QByteArray Password = "Corr3ct-horse";
const QString PasswordQuestion = QStringLiteral("Question: Password for keeper at localhost:");

// Runs a job of the keyring to its end, bounded.
void runJob(QKeychain::Job& job)
{
    // The job reports its end by a signal, so a local event loop turns it into a blocking call.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    // The jobs live on their callers' stacks and are asked for their error and text afterwards, so
    // they must not delete themselves when finished.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
}

// What the keyring holds for keeper at localhost, read as any program would.
std::optional<QString> keyringEntry()
{
    QKeychain::ReadPasswordJob read(Service);
    read.setKey(Key);
    runJob(read);
    // Any error gives nullopt, be it a missing entry or a keyring that cannot be reached.
    if (read.error() != QKeychain::NoError)
        return std::nullopt;
    return read.textData();
}

void setKeyringEntry(const QString& password)
{
    QKeychain::WritePasswordJob write(Service);
    write.setKey(Key);
    write.setTextData(password);
    runJob(write);
    // A failed ASSERT returns from this function alone; the calling test is marked as failed but
    // goes on.
    ASSERT_EQ(write.error(), QKeychain::NoError) << write.errorString().toStdString();
}

// The editor signing in to a private exim over STARTTLS, with the desktop's
// keyring of PrivateKeyring, which holds nothing for it at the start.
class KeyringMail : public ::testing::Test {
protected:
    KeyringMail()
        : m_program(dir.file(QStringLiteral("quilledit")))
    {
    }

    void SetUp() override
    {
        // A skip in SetUp() also keeps the test body from running, so a machine without a keyring,
        // certificates or exim shows skipped tests rather than failed ones.
        if (!PrivateKeyring::error().isEmpty())
            GTEST_SKIP() << "no keyring of our own: " << PrivateKeyring::error().toStdString();
        const test::TestCertificates& certificates = test::TestCertificates::instance();
        // What trustIn() puts into m_trust has to last through the test body, hence a member and
        // not a local.
        if (!certificates.trustIn(m_trust))
            GTEST_SKIP() << "no test certificates: " << certificates.error().toStdString();
        test::EximOptions options;
        options.certificateFile = certificates.server().certificateFile;
        options.keyFile = certificates.server().keyFile;
        options.user = "keeper";
        options.password = Password;
        exim = std::make_unique<test::LocalExim>(eximFolder.path(), options);
        if (!exim->isRunning())
            GTEST_SKIP() << "no local exim: " << exim->error().toStdString();
        // Written after exim has started, since its port is not known earlier, and before
        // startEditor() makes a window.
        test::writeBytes(
            dir.file(QStringLiteral("quilledit.INI")),
            "[Options]\r\nHostAddress=localhost\r\nMailPort=" + QByteArray::number(exim->port()) +
                "\r\nMailSecurity=starttls\r\nMailUser=keeper\r\n"
                "EmailFrom=keeper@harnock.example\r\n"
                "[Emails]\r\n0=ann@a.example\r\n");
        // The tests share one keyring, so an entry left by an earlier test has to go. The job's
        // error is not looked at, because there may be nothing to delete; the read that follows
        // decides.
        QKeychain::DeletePasswordJob remove(Service);
        remove.setKey(Key);
        runJob(remove);
        ASSERT_EQ(keyringEntry(), std::nullopt);
    }

    // A new run of the editor.
    std::unique_ptr<TForm1> startEditor()
    {
        auto form = std::make_unique<TForm1>();
        // Quitting becomes a count, so the button can be clicked several times in one process. The
        // lambda holds `this`, so a form must not outlive the fixture.
        form->QuitApplication = [this] { ++quits; };
        form->show();
        return form;
    }

    // "Quit/Save", and the messages delivered by it.
    int quitSave(TForm1& form)
    {
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // A message box on record suggests a failed send, so mail then gets half a second to turn
        // up instead of thirty. waitForMessages() returns as soon as one message is there, so the
        // full limit is spent only when none comes.
        const int delivered =
            int(exim->waitForMessages(1, dialogs.messages().empty() ? 30s : 500ms).size());
        // Emptied so that the next call counts its own delivery alone.
        exim->clearMessages();
        return delivered;
    }

    test::TempDir dir;
    test::TempDir eximFolder;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<test::LocalExim> exim;
    int quits = 0;

private:
    ScopedProgramPath m_program;
    std::optional<ScopedTrustStore> m_trust;
};

} // namespace

// The password asked for on the first send goes to the keyring, under the
// editor's name, the user and the server; later sends of this run and of
// the next one take it from there.
TEST_F(KeyringMail, ThePasswordIsKeptInTheKeyringAndOutlastsTheRun)
{
    auto form = startEditor();
    dialogs.answerPassword(QString::fromLatin1(Password));
    EXPECT_EQ(quitSave(*form), 1);
    EXPECT_EQ(dialogs.passwordPrompts(), QStringList(PasswordQuestion));
    EXPECT_EQ(keyringEntry(), QString::fromLatin1(Password));
    // The cast to a reference throws if the form uses another kind of password store, which fails
    // the test.
    EXPECT_TRUE(dynamic_cast<KeyringPasswordStore&>(*form->WinshoeSMTP1.passwords()).usesKeyring());
    EXPECT_EQ(quitSave(*form), 1);

    // The new form is built before the assignment destroys the old one. No second answer is
    // scripted, so the single prompt counted below shows that this send used the kept password.
    form = startEditor();
    EXPECT_EQ(quitSave(*form), 1);
    EXPECT_EQ(dialogs.passwordPrompts().size(), 1) << "nothing asked after the first send";
    EXPECT_EQ(quits, 3);
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'\n').toStdString();
    EXPECT_FALSE(test::readBytes(dir.file(QStringLiteral("quilledit.INI"))).contains(Password));
}

// A kept password that the server refuses leaves the keyring; the next
// "Quit/Save" asks, and keeps the new one.
TEST_F(KeyringMail, ARefusedPasswordLeavesTheKeyring)
{
    // exim's one account has another password, so this one is bound to be refused.
    setKeyringEntry(QStringLiteral("Old-horse"));
    auto form = startEditor();
    EXPECT_EQ(quitSave(*form), 0);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList(QStringLiteral("535 Incorrect authentication data.")));
    EXPECT_TRUE(dialogs.passwordPrompts().isEmpty()) << "the kept password was tried first";
    EXPECT_EQ(keyringEntry(), std::nullopt);

    dialogs.answerPassword(QString::fromLatin1(Password));
    EXPECT_EQ(quitSave(*form), 1);
    EXPECT_EQ(dialogs.passwordPrompts(), QStringList(PasswordQuestion));
    EXPECT_EQ(keyringEntry(), QString::fromLatin1(Password));
    // Two clicks but one quit: the refused send leaves the editor open.
    EXPECT_EQ(quits, 1);
}
