#include "LinkedMailModule.h"
#include "MailModule.h"
#include "ScriptedSmtpPeer.h"
#include "SmtpScripts.h"
#include "TempDir.h"
#include "UserError.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>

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
    server.connectLimit = 5s;
    server.replyLimit = 5s;
    return server;
}

} // namespace

TEST(MailModule, TheBuiltModuleDeliversWithItsOwnCodeAndReportsEachStep)
{
    MailModule& module = builtModule();
    EXPECT_NE(&module, &linkedMailModule()) << "the module runs its own code, not the test's";
    EXPECT_EQ(&builtModule(), &module) << "loaded once for the run";

    Peer peer(Peer::send(test::Greeting), test::acceptingReplies());
    QStringList progress;
    module.send(serverAt(peer), test::plainMessage(),
                [&](const QString& text) { progress.append(text); });
    const Peer::Record record = peer.finish();
    EXPECT_TRUE(record.received.contains("MAIL FROM:<keeper@harnock.example>\r\n"
                                         "RCPT TO:<ann@a.example>\r\nDATA\r\n"));
    EXPECT_TRUE(record.received.contains("\r\n\r\nLine one\r\n.\r\nQUIT\r\n"));
    EXPECT_TRUE(progress.contains(QStringLiteral("    Message accepted"))) << progress.join(u'|').toStdString();
    EXPECT_EQ(progress.value(progress.size() - 1), QStringLiteral("Disconnected"));
}

TEST(MailModule, AFailureInsideTheModuleReachesTheCallerAsAUserError)
{
    Peer peer(Peer::send(test::Greeting),
              {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"),
               Peer::send("550 sender refused\r\n")});
    QString error;
    try {
        builtModule().send(serverAt(peer), test::plainMessage(), {});
    } catch (const UserError& e) {
        error = e.message();
    }
    peer.finish();
    EXPECT_EQ(error, QStringLiteral("550 sender refused"));
}

TEST(MailModule, AFileThatIsNotTheModuleIsReportedByName)
{
    const test::TempDir dir;
    const QString notAModule = dir.file(QStringLiteral("quilledit-mail.so"));
    test::writeBytes(notAModule, "not a library\n");
    for (const QString& path : {dir.file(QStringLiteral("missing/quilledit-mail.so")), notAModule}) {
        QString error;
        try {
            (void)loadMailModule(path);
        } catch (const UserError& e) {
            error = e.message();
        }
        EXPECT_TRUE(error.startsWith(QLatin1String("The mail could not be sent: "))) << error.toStdString();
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
    EXPECT_EQ(error, QStringLiteral("The mail could not be sent: Cannot load library %1: the file is missing")
                         .arg(missing));
    EXPECT_FALSE(error.contains(QLatin1String("libquilledit-mail"))) << error.toStdString();
}
