#include "MailSignIn.h"

#include "UserError.h"

namespace quillery {

QString passwordPrompt(const QString& user, const QString& host)
{
    return QStringLiteral("Password for %1 at %2:").arg(user, host);
}

void sendSignedIn(SmtpClient& client, const MailMessage& message, PasswordStore& store,
                  const PasswordPrompt& ask)
{
    const QString& host = client.settings().host;
    const QString& user = client.settings().user;
    // Nobody is asked for a password for a mail that could not go out.
    client.setPassword(QString());
    client.checkSettings(message);

    std::optional<QString> password = store.password(host, user);
    const bool asked = !password.has_value();
    if (asked) {
        password = ask(passwordPrompt(user, host));
        if (!password)
            throw UserError(QStringLiteral("No password was given for %1 at %2").arg(user, host));
    }
    client.setPassword(*password);
    // The password stays with the client no longer than the send.
    const auto settle = [&](bool refused) {
        client.setPassword(QString());
        if (refused)
            store.forget(host, user);
        else if (asked && client.credentialsAccepted())
            store.keep(host, user, *password);
    };
    try {
        client.send(message);
    } catch (const CredentialsRefused&) {
        settle(true);
        throw;
    } catch (...) {
        settle(false);
        throw;
    }
    settle(false);
}

} // namespace quillery
