/*
 * Checks how readSmtpSettings turns the keys of an [Options] section into SMTP settings. Each case
 * is written to a real INI file in a temporary folder, read back through ProfileFile and compared
 * field by field, so the tables cover the reading of the file as well as the meaning given to its
 * values. The first two tests hold accepted values and defaults; the third holds refusals, which
 * arrive as a UserError whose whole text is compared.
 */
#include "SmtpSettings.h"
#include "EditorOptions.h"
#include "TempDir.h"
#include "UserError.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quillery;

namespace {

// The settings as a file with `options` under [Options].
SmtpSettings readFrom(const QByteArray& options,
                      const QByteArray& server = "HostAddress=mail.harnock.example\r\n")
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("quilledit.INI"));
    // `server` stands apart from `options` so that a case can pass it empty and bring its own
    // HostAddress, or leave the key out altogether. Both texts must end their lines themselves.
    test::writeBytes(path, "[Options]\r\n" + server + options);
    return readSmtpSettings(ProfileFile(path));
}

} // namespace

// An absent key and one stored empty give the same result for these three: port 25, no security,
// no user. Key names and security words match in any case. Blanks and quotes around a value are
// dropped, so `mailport= 465 ` gives 465 and `"tls"` gives Tls, while the blank inside `Ann Lee`
// stays.
TEST(SmtpSettings, KeysTakeTheirDefaultsAndValuesAsTheFileHoldsThem)
{
    const struct {
        QByteArray options;
        quint16 port;
        SmtpSecurity security;
        QString user;
    } cases[] = {
        {"", 25, SmtpSecurity::None, {}},
        {"MailPort=\r\nMailSecurity=\r\nMailUser=\r\n", 25, SmtpSecurity::None, {}},
        {"MailPort=587\r\nMailSecurity=starttls\r\nMailUser=keeper@harnock.example\r\n", 587,
         SmtpSecurity::StartTls, QStringLiteral("keeper@harnock.example")},
        {"mailport= 465 \r\nMAILSECURITY=TLS\r\nMailUser= Ann Lee \r\n", 465, SmtpSecurity::Tls,
         QStringLiteral("Ann Lee")},
        {"MailSecurity=None\r\n", 25, SmtpSecurity::None, {}},
        {"MailSecurity=StartTLS\r\n", 25, SmtpSecurity::StartTls, {}},
        {"MailPort=65535\r\nMailSecurity=\"tls\"\r\n", 65535, SmtpSecurity::Tls, {}},
        {"MailPort=1\r\n", 1, SmtpSecurity::None, {}},
    };
    for (const auto& c : cases) {
        const SmtpSettings settings = readFrom(c.options);
        EXPECT_EQ(settings.host, QStringLiteral("mail.harnock.example")) << c.options.toStdString();
        EXPECT_EQ(settings.port, c.port) << c.options.toStdString();
        EXPECT_EQ(settings.security, c.security) << c.options.toStdString();
        EXPECT_EQ(settings.user, c.user) << c.options.toStdString();
    }
}

// The keys that the Options page shows keep its defaults; a key stored
// empty stays empty, so that the send can refuse a sender without an
// address. No key sets the time limits.
TEST(SmtpSettings, TheServerSenderAndSubjectAreReadAsTheOptionsPageShowsThem)
{
    // The same address is the default for both the server and the sender, so the case without keys
    // expects it twice.
    const QString publisher = QString::fromLatin1(PublisherAddress);
    const struct {
        QByteArray file;
        QString host;
        QString from;
        QString subject;
    } cases[] = {
        {"", publisher, publisher, QStringLiteral("Minutes Email")},
        {"HostAddress=smtp.harnock.example\r\nEmailFrom=Keeper <keeper@harnock.example>\r\n"
         "EmailSubject= Daily minutes \r\n",
         QStringLiteral("smtp.harnock.example"), QStringLiteral("Keeper <keeper@harnock.example>"),
         QStringLiteral("Daily minutes")},
        {"hostaddress=127.0.0.1\r\nEMAILFROM=\r\nEmailSubject=\r\n", QStringLiteral("127.0.0.1"),
         QString(), QString()},
    };
    for (const auto& c : cases) {
        // The empty second argument leaves out readFrom's own HostAddress line; with it, the first
        // case could not show the default server.
        const SmtpSettings settings = readFrom(c.file, QByteArray());
        EXPECT_EQ(settings.host, c.host) << c.file.toStdString();
        EXPECT_EQ(settings.from, c.from) << c.file.toStdString();
        EXPECT_EQ(settings.subject, c.subject) << c.file.toStdString();
        EXPECT_EQ(settings.limits.connect, SmtpLimits::DefaultConnect);
        EXPECT_EQ(settings.limits.reply, SmtpLimits::DefaultReply);
    }
}

// A port is digits only, from 1 to 65535: 0 and 65536 lie just outside, and `+25` is refused
// although its number would fit. A user name needs starttls or tls, so it is refused with `none`
// and with no MailSecurity at all. Where the security word is itself unknown, as in `yes` with a
// user, that error is the one reported.
TEST(SmtpSettings, AValueThatMeansNothingIsRefused)
{
    const struct {
        QByteArray options;
        QString error;
    } cases[] = {
        {"MailSecurity=ssl\r\n", QStringLiteral("Unknown MailSecurity value \"ssl\"")},
        {"MailSecurity=start tls\r\n", QStringLiteral("Unknown MailSecurity value \"start tls\"")},
        {"MailSecurity=yes\r\nMailUser=keeper\r\n",
         QStringLiteral("Unknown MailSecurity value \"yes\"")},
        {"MailUser=keeper\r\n",
         QStringLiteral("Authentication needs MailSecurity=starttls or tls")},
        {"MailSecurity=none\r\nMailUser=keeper\r\n",
         QStringLiteral("Authentication needs MailSecurity=starttls or tls")},
        {"MailPort=0\r\n", QStringLiteral("Invalid MailPort value \"0\"")},
        {"MailPort=65536\r\n", QStringLiteral("Invalid MailPort value \"65536\"")},
        {"MailPort=-25\r\n", QStringLiteral("Invalid MailPort value \"-25\"")},
        {"MailPort=+25\r\n", QStringLiteral("Invalid MailPort value \"+25\"")},
        {"MailPort=25a\r\n", QStringLiteral("Invalid MailPort value \"25a\"")},
        {"MailPort=smtp\r\n", QStringLiteral("Invalid MailPort value \"smtp\"")},
    };
    for (const auto& c : cases) {
        // Starts empty for each case: a read that throws nothing leaves it so, and an empty
        // optional equals none of the expected texts, so the comparison fails.
        std::optional<QString> error;
        try {
            (void)readFrom(c.options);
        } catch (const UserError& e) {
            error = e.message();
        }
        EXPECT_EQ(error, c.error) << c.options.toStdString();
    }
}
