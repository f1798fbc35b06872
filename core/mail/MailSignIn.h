#pragma once

#include "MailMessage.h"
#include "PasswordStore.h"
#include "SmtpClient.h"

#include <QString>

namespace quillery {

// The prompt of the password box: "Password for <user> at <host>:".
[[nodiscard]] QString passwordPrompt(const QString& user, const QString& host);

// Sends `message` through `client`, signed in as the user of its settings.
// The password is the one `store` keeps for the user at the client's host;
// when it keeps none, `ask` asks for it, after the message and the settings
// have passed the client's checks and before anything is sent. A password
// that was asked for is kept in `store` once the server has accepted it,
// even when the message then fails; one that the server refuses
// (CredentialsRefused) is forgotten, so that the next send asks again. The
// password is dropped from the client after the send. Throws what
// SmtpClient::send throws, and UserError "No password was given for <user>
// at <host>" when the user cancels the question.
void sendSignedIn(SmtpClient& client, const MailMessage& message, PasswordStore& store,
                  const PasswordPrompt& ask);

} // namespace quillery
