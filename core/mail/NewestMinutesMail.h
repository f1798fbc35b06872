#pragma once

#include "MinutesMail.h"
#include "SmtpSettings.h"

namespace quillery {

// The mail step of "Quit/Save": clears `run.message`, fills it with the
// body of the newest minutes file of `request.folder` (findNewestMinutes,
// minutesMailBody), the sender and subject of `settings` and the recipient
// lines of `request`, and delivers it through the server of `settings`,
// reporting each progress text to `ui.status`. Where `settings` name a user
// it signs in as sendSignedIn does, with the passwords of `run` (a
// KeyringPasswordStore made now when there are none yet) and `ui.askPassword`.
// Returns once the server has accepted the message. Throws UserError: the
// file error of the newest file, and what SmtpClient::send and sendSignedIn
// throw.
void sendNewestMinutes(const SmtpSettings& settings, const MinutesMailRequest& request,
                       MailRunState& run, const MailStepUi& ui);

} // namespace quillery
