/*
 * Mails the minutes over encrypted connections to a private exim and checks both the deliveries
 * and the refusals. A test picks the server's certificate and sign-in mechanisms, and start()
 * brings up the server, the settings and a new form in that order. Passwords come from the dialog
 * script and have to be queued before the send. Delivered messages carry a header describing their
 * session, which shows how the editor signed in and that TLS was in use. Where exim or the test
 * certificates cannot be had, the tests are skipped.
 */
#include "LocalExim.h"
#include "Main.h"
#include "ProgramLocation.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TestCertificates.h"
#include "TrustStore.h"
#include "UserError.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace quillery;
using namespace std::chrono_literals;

namespace {

// The one account the server knows. PasswordQuestion below spells out the same user name, so the
// two have to change together.
const QByteArray User = "keeper";
const QByteArray Password = "Corr3ct-horse";

// The editor mailing to a private exim that offers TLS with the test
// certificate for localhost and signs in one account, on a machine whose
// desktop has no keyring (see NoKeyring.cpp).
class EximTlsDelivery : public ::testing::Test {
protected:
    EximTlsDelivery()
        : m_program(dir.file(QStringLiteral("quilledit")))
    {
    }

    // Trust in the test certificates is set up before a form exists and lasts as long as m_trust,
    // to the end of the test.
    void SetUp() override
    {
        if (!certificates().trustIn(m_trust))
            GTEST_SKIP() << "no test certificates: " << certificates().error().toStdString();
    }

    static const test::TestCertificates& certificates()
    {
        return test::TestCertificates::instance();
    }

    // Options for a server that has a certificate and the one account. The mechanisms are passed
    // in the order in which the server is to offer them.
    static test::EximOptions signingIn(const test::ServerIdentity& identity,
                                       QByteArrayList mechanisms = {"PLAIN", "LOGIN"})
    {
        test::EximOptions options;
        options.certificateFile = identity.certificateFile;
        options.keyFile = identity.keyFile;
        options.user = User;
        options.password = Password;
        options.mechanisms = std::move(mechanisms);
        return options;
    }

    // Starts exim and the editor set to reach it on `port` (0: exim's first
    // port) with `security` and `user`; false when exim cannot run.
    bool start(test::EximOptions options, const QByteArray& security, const QByteArray& user,
               bool tlsPort = false)
    {
        exim = std::make_unique<test::LocalExim>(eximFolder.path(), std::move(options));
        if (!exim->isRunning()) {
            // The reason is kept for START_OR_SKIP, because GTEST_SKIP returns from the function
            // it stands in and cannot be used in one that returns bool.
            m_skip = "no local exim: " + exim->error().toStdString();
            return false;
        }
        const quint16 port = tlsPort ? exim->tlsPort() : exim->port();
        test::writeBytes(
            dir.file(QStringLiteral("quilledit.INI")),
            "[Options]\r\nHostAddress=localhost\r\nMailPort=" + QByteArray::number(port) +
                "\r\nMailSecurity=" + security + "\r\nMailUser=" + user +
                "\r\nEmailFrom=keeper@harnock.example\r\n"
                "EmailSubject=Daily minutes\r\n"
                "[Emails]\r\n0=ann@a.example\r\n");
        form = std::make_unique<TForm1>();
        // Counts instead of ending the test program, and leaves the form usable for another press.
        form->QuitApplication = [this] { ++quits; };
        form->show();
        return true;
    }

    // The error of one mail step; empty when it went out.
    QString mail()
    {
        try {
            form->MailNewestMinutes();
        } catch (const UserError& error) {
            return error.message();
        }
        return {};
    }

    test::TempDir dir;
    test::TempDir eximFolder;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<test::LocalExim> exim;
    std::unique_ptr<TForm1> form;
    int quits = 0;
    std::string m_skip;

private:
    ScopedProgramPath m_program;
    std::optional<ScopedTrustStore> m_trust;
};

// A macro and not a function, because the skip must return from the test body itself. The
// semicolon comes from the place of use.
#define START_OR_SKIP(...)                                                                         \
    if (!start(__VA_ARGS__))                                                                       \
    GTEST_SKIP() << m_skip

const QString PasswordQuestion = QStringLiteral("Question: Password for keeper at localhost:");

} // namespace

// STARTTLS, then the sign-in by the mechanism the server offers (PLAIN
// first), deliver the minutes whole, dots and 8-bit bytes included.
TEST_F(EximTlsDelivery, StartTlsAndSignInDeliverTheMinutesWhole)
{
    const QByteArrayList lines = {"Topics: Budget",
                                  ".",
                                  ".Starts with a dot",
                                  "",
                                  "8-bit: Gr\xfc\xdf"
                                  "e \xc3\xa9t\xc3\xa9 \x80\xff",
                                  "Last"};
    const QString path = dir.write(QStringLiteral("031102.mnt"), lines.join("\r\n") + "\r\n");
    const QByteArray body = test::storedMinutesBody(path, lines);

    // The first server offers LOGIN before PLAIN and PLAIN must still be used, so the editor's
    // preference decides and not the server's order. The second leaves only LOGIN.
    const struct {
        QByteArrayList offered;
        QByteArray used;
    } cases[] = {
        {{"LOGIN", "PLAIN"}, "plain"},
        {{"LOGIN"}, "login"},
    };
    for (const auto& c : cases) {
        START_OR_SKIP(signingIn(certificates().server(), c.offered), "starttls", User);
        // Queued in both rounds: with no keyring, a new form knows nothing of the password given
        // to the one before. That makes the two prompts counted at the end.
        dialogs.answerPassword(QString::fromLatin1(Password));

        EXPECT_EQ(mail(), QString()) << c.used.toStdString();
        const QByteArrayList delivered = exim->waitForMessages(1, 30s);
        ASSERT_EQ(delivered.size(), 1) << c.used.toStdString();
        EXPECT_EQ(test::messageBody(delivered[0]).toStdString(), body.toStdString());
        const QByteArray session = test::messageHeader(delivered[0], "X-Test-Session");
        // Only the start is compared, since the exact TLS version follows it, and that depends on
        // the libraries in use.
        EXPECT_TRUE(session.startsWith("auth=" + c.used + " id=keeper tls=TLS"))
            << session.toStdString();
        exim->clearMessages();
        // The form goes before its server. Left to the next start(), the server would be replaced
        // while the old form was still alive.
        form.reset();
        exim.reset();
    }
    EXPECT_EQ(dialogs.passwordPrompts(), QStringList(2, PasswordQuestion));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(EximTlsDelivery, TlsFromTheFirstByteOnItsOwnPortDelivers)
{
    // The last argument selects the port on which TLS begins at once, in place of the one that
    // starts in plain text.
    START_OR_SKIP(signingIn(certificates().server()), "tls", User, true);
    dialogs.answerPassword(QString::fromLatin1(Password));
    // Uses the button and not mail(), so the save and the quit that follow a good send are covered
    // too.
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(quits, 1);
    const QByteArrayList delivered = exim->waitForMessages(1, 30s);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_TRUE(test::messageHeader(delivered[0], "X-Test-Session")
                    .startsWith("auth=plain id=keeper tls=TLS"));
}

// A wrong password: "Quit/Save" shows the server's reply and stops, nothing is
// kept, and the next "Quit/Save" asks again.
TEST_F(EximTlsDelivery, AWrongPasswordShowsTheServersReplyAndIsNotKept)
{
    START_OR_SKIP(signingIn(certificates().server()), "starttls", User);
    dialogs.answerPassword(QStringLiteral("Wrong-horse"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList(QStringLiteral("535 Incorrect authentication data.")));
    EXPECT_EQ(quits, 0);
    // The mail comes before the save, so a refused sign-in must also leave no minutes on disk.
    EXPECT_FALSE(QFile::exists(form->OutputFilePath));
    EXPECT_TRUE(exim->waitForMessages(1, 500ms).isEmpty()) << "nothing delivered";

    // The press after the failure needs an answer of its own. Had the editor kept the wrong
    // password, it would not ask, and the count of two prompts below would fail.
    dialogs.answerPassword(QString::fromLatin1(Password));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(dialogs.passwordPrompts(), QStringList(2, PasswordQuestion));
    EXPECT_EQ(quits, 1);
    // One message in all: the failed attempt adds none, even late.
    EXPECT_EQ(exim->waitForMessages(1, 30s).size(), 1);
}

// The server's certificate must be for the name in HostAddress, and a server
// that does not offer STARTTLS is not used in plain text: either way nothing
// is delivered.
TEST_F(EximTlsDelivery, AServerThatCannotProveItselfOrOffersNoTlsGetsNothing)
{
    // No account is set for these two servers, and the user passed below is empty, so no password
    // is asked for and the failure can only come from the TLS step.
    test::EximOptions otherName;
    otherName.certificateFile = certificates().otherName().certificateFile;
    otherName.keyFile = certificates().otherName().keyFile;
    const struct {
        const char* name;
        test::EximOptions options;
        QString error;
    } cases[] = {
        {"a certificate for another name", otherName,
         QStringLiteral("The certificate of localhost could not be verified: The host name did "
                        "not match any of the valid hosts for this certificate")},
        {"no TLS offered", {}, QStringLiteral("The mail server localhost does not offer STARTTLS")},
    };
    for (const auto& c : cases) {
        START_OR_SKIP(c.options, "starttls", "");
        // Both the exact wording and the closed connection are checked: after a refusal the status
        // bar must say "Disconnected" and not stay at an earlier step.
        EXPECT_EQ(mail(), c.error) << c.name;
        EXPECT_EQ(form->StatusBar1->currentMessage(), QStringLiteral("Disconnected")) << c.name;
        EXPECT_TRUE(exim->waitForMessages(1, 500ms).isEmpty()) << c.name << ": nothing delivered";
        form.reset();
        exim.reset();
    }
}
