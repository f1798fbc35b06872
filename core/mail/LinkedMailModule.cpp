/*
 * Puts the SMTP client, the sign-in step and the keyring store behind the MailModule interface.
 * Each send builds its own client from the given settings and status handler, so no client state
 * carries over to the next mail.
 */
#include "LinkedMailModule.h"

#include "KeyringPasswordStore.h"
#include "MailSignIn.h"
#include "SmtpClient.h"

namespace quillery {

namespace {

SmtpClient clientOf(const SmtpSettings& server, const MailModule::StatusHandler& status)
{
    SmtpClient client;
    client.setServer(server);
    client.setStatusHandler(status);
    return client;
}

class LinkedMailModule final : public MailModule {
public:
    void send(const SmtpSettings& server, const MailMessage& message,
              const StatusHandler& status) override
    {
        SmtpClient client = clientOf(server, status);
        client.send(message);
    }

    void sendSignedIn(const SmtpSettings& server, const MailMessage& message, const QString& user,
                      PasswordStore& passwords, const PasswordPrompt& ask,
                      const StatusHandler& status) override
    {
        SmtpClient client = clientOf(server, status);
        // The qualified name reaches the free function; unqualified, lookup would stop at this
        // member.
        quillery::sendSignedIn(client, message, user, passwords, ask);
    }

    std::unique_ptr<PasswordStore> newKeyringPasswords() override
    {
        return std::make_unique<KeyringPasswordStore>();
    }
};

} // namespace

MailModule& linkedMailModule()
{
    // Built at the first call, then shared by later ones.
    static LinkedMailModule module;
    return module;
}

} // namespace quillery
