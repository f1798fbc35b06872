#include "MailModule.h"
#include "LinkedMailModule.h"
#include "ScriptedSmtpPeer.h"
#include "SmtpScripts.h"
#include "TempDir.h"
#include "UserError.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace quillery;
using Peer = quillery::test::ScriptedSmtpPeer;
using namespace std::chrono_literals;

namespace {

// The module file that the build makes, as the editor loads it.
MailModule& builtModule()
{
    return loadMailModule(QStringLiteral(QUILLERY_MAIL_MODULE));
}

SmtpSettings serverAt(const Peer& peer)
{
    SmtpSettings server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = peer.port();
    server.from = QStringLiteral("keeper@harnock.example");
    server.subject = QStringLiteral("Minutes Email");
    server.limits = {.connect = 5s, .reply = 5s};
    return server;
}

MinutesMailRequest requestFor(const test::TempDir& folder)
{
    return {folder.path() + QLatin1Char('/'), {QStringLiteral("ann@a.example")}};
}

} // namespace

// The module's one call runs the whole mail step with its own code: the
// newest minutes of the folder, the message of the settings and the list,
// the send; the message stays with the caller's run.
TEST(MailModule, TheBuiltModuleMailsTheNewestMinutesAndReportsEachStep)
{
    MailModule& module = builtModule();
    EXPECT_NE(&module, &linkedMailModule()) << "the module runs its own code, not the test's";
    EXPECT_EQ(&builtModule(), &module) << "loaded once for the run";

    const test::TempDir folder;
    folder.write(QStringLiteral("031102.mnt"), "Topics: Budget\r\n");
    Peer peer(Peer::send(test::Greeting), test::acceptingReplies());
    QStringList progress;
    MailRunState run;
    module.mailNewestMinutes(serverAt(peer), requestFor(folder), run,
                             {[&](const QString& text) { progress.append(text); }, {}});
    const Peer::Record record = peer.finish();
    EXPECT_TRUE(record.received.contains("MAIL FROM:<keeper@harnock.example>\r\n"
                                         "RCPT TO:<ann@a.example>\r\nDATA\r\n"));
    EXPECT_TRUE(record.received.contains("\r\nSubject: Minutes Email\r\n"));
    EXPECT_TRUE(record.received.contains("\r\n\r\nTopics: Budget\r\n.\r\nQUIT\r\n"))
        << record.received.toStdString();
    EXPECT_EQ(run.message.body.value(run.message.body.size() - 1), QByteArray("Topics: Budget"));
    EXPECT_EQ(run.message.recipients, QStringList(QStringLiteral("ann@a.example")));
    EXPECT_EQ(run.passwords, nullptr) << "no store for a send that does not sign in";
    EXPECT_TRUE(progress.contains(QStringLiteral("    Message accepted")))
        << progress.join(u'|').toStdString();
    EXPECT_EQ(progress.value(progress.size() - 1), QStringLiteral("Disconnected"));
}

TEST(MailModule, AFailureInsideTheModuleReachesTheCallerAsAUserError)
{
    const test::TempDir folder;
    Peer peer(Peer::send(test::Greeting), {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"),
                                           Peer::send("550 sender refused\r\n")});
    QString error;
    MailRunState run;
    try {
        builtModule().mailNewestMinutes(serverAt(peer), requestFor(folder), run, {});
    } catch (const UserError& e) {
        error = e.message();
    }
    peer.finish();
    EXPECT_EQ(error, QStringLiteral("550 sender refused"));
}

// A send that signs in makes the run's password store inside the module
// (where no keyring answers, one for the run) and asks through the window's
// password box; Cancel sends nothing.
TEST(MailModule, TheBuiltModuleAsksThroughTheWindowAndKeepsItsStoreWithTheRun)
{
    const test::TempDir folder;
    Peer peer(Peer::send(test::Greeting), test::acceptingReplies());
    SmtpSettings settings = serverAt(peer);
    settings.security = SmtpSecurity::Tls;
    settings.user = QStringLiteral("keeper");
    QStringList prompts;
    const MailStepUi ui{{}, [&](const QString& prompt) -> std::optional<QString> {
                            prompts.append(prompt);
                            return std::nullopt;
                        }};
    MailRunState run;
    QString error;
    try {
        builtModule().mailNewestMinutes(settings, requestFor(folder), run, ui);
    } catch (const UserError& e) {
        error = e.message();
    }
    EXPECT_FALSE(peer.finish().connected);
    EXPECT_EQ(error, QStringLiteral("No password was given for keeper at 127.0.0.1"));
    EXPECT_EQ(prompts, QStringList(QStringLiteral("Password for keeper at 127.0.0.1:")));
    EXPECT_NE(run.passwords, nullptr);
}

TEST(MailModule, AFileThatIsNotTheModuleIsReportedByName)
{
    const test::TempDir dir;
    const QString notAModule = dir.file(QStringLiteral("quilledit-mail.so"));
    test::writeBytes(notAModule, "not a library\n");
    for (const QString& path :
         {dir.file(QStringLiteral("missing/quilledit-mail.so")), notAModule}) {
        QString error;
        try {
            (void)loadMailModule(path);
        } catch (const UserError& e) {
            error = e.message();
        }
        EXPECT_TRUE(error.startsWith(QLatin1String("The mail could not be sent: ")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

// The loader tries other names for a file it does not find; the message
// names the file that the editor looks for, and no other.
TEST(MailModule, AMissingModuleIsReportedUnderTheNameTheEditorLooksFor)
{
    const test::TempDir dir;
    const QString missing = dir.file(QStringLiteral("quilledit-mail.so"));
    QString error;
    try {
        (void)loadMailModule(missing);
    } catch (const UserError& e) {
        error = e.message();
    }
    EXPECT_EQ(error, QStringLiteral(
                         "The mail could not be sent: Cannot load library %1: the file is missing")
                         .arg(missing));
    EXPECT_FALSE(error.contains(QLatin1String("libquilledit-mail"))) << error.toStdString();
}
