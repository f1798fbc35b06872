#pragma once

#include "MailMessage.h"
#include "MailModule.h"
#include "PasswordStore.h"
#include "SmtpSettings.h"

#include <QString>

#include <chrono>
#include <memory>

namespace quillery {

// The editor's SMTP component: the mail server and time limits of its
// sends, and where their progress texts go. Each send goes through the mail
// module (MailModule.h), which the first send loads; until then the
// component needs nothing of the network.
class SmtpComponent : public SmtpServerOptions {
public:
    using StatusHandler = MailModule::StatusHandler;

    // Receives each progress text as it happens.
    void setStatusHandler(StatusHandler handler) { m_status = std::move(handler); }

    // Delivers `message` without signing in (SmtpClient::send). Throws
    // UserError as that does, or as mailModule() when the module cannot be
    // loaded.
    void send(const MailMessage& message);
    // Delivers `message` signed in as `user`, with the password that
    // `passwords` keeps or `ask` asks for (sendSignedIn). Throws the same.
    void sendSignedIn(const MailMessage& message, const QString& user, PasswordStore& passwords,
                      const PasswordPrompt& ask);

    // A new store of passwords in the desktop's keyring. Throws as
    // mailModule().
    [[nodiscard]] std::unique_ptr<PasswordStore> newKeyringPasswords();

private:
    StatusHandler m_status;
};

} // namespace quillery
