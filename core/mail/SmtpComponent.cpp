/*
 * Forwards each call to whatever mailModule() returns at that moment, adding the stored server
 * settings and status handler to sends; nothing is caught here, so exceptions reach the caller.
 */
#include "SmtpComponent.h"

namespace quillery {

void SmtpComponent::send(const MailMessage& message)
{
    mailModule().send(m_server, message, m_status);
}

void SmtpComponent::sendSignedIn(const MailMessage& message, const QString& user,
                                 PasswordStore& passwords, const PasswordPrompt& ask)
{
    mailModule().sendSignedIn(m_server, message, user, passwords, ask, m_status);
}

std::unique_ptr<PasswordStore> SmtpComponent::newKeyringPasswords()
{
    return mailModule().newKeyringPasswords();
}

} // namespace quillery
