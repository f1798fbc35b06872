#include "MailSignIn.h"

#include "UserError.h"

namespace quillery {

QString passwordPrompt(const QString& user, const QString& host)
{
    return QStringLiteral("Password for %1 at %2:").arg(user, host);
}

void sendSignedIn(SmtpClient& client, const MailMessage& message, const QString& user,
                  PasswordStore& store, const PasswordPrompt& ask)
{
    const QString& host = client.host();
    // Nobody is asked for a password for a mail that could not go out.
    client.setCredentials(user, QString());
    client.checkSettings(message);

    std::optional<QString> password = store.password(host, user);
    const bool asked = !password.has_value();
    if (asked) {
        password = ask(passwordPrompt(user, host));
        if (!password)
            throw UserError(QStringLiteral("No password was given for %1 at %2").arg(user, host));
    }
    client.setCredentials(user, *password);
    // The password stays with the client no longer than the send.
    const auto settle = [&](bool refused) {
        client.setCredentials(user, QString());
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
