/*
 * Builds the mail in the run's own message, then sends it directly or signed in, depending on
 * whether the settings name a user.
 */
#include "NewestMinutesMail.h"

#include "KeyringPasswordStore.h"
#include "MailSignIn.h"
#include "NewestMinutes.h"
#include "SmtpClient.h"

namespace quillery {

void sendNewestMinutes(const SmtpSettings& settings, const MinutesMailRequest& request,
                       MailRunState& run, const MailStepUi& ui)
{
    MailMessage& message = run.message;
    // Cleared before the search, which can throw, so that a failed step leaves no text of the
    // previous mail behind.
    message.clear();
    message.body = minutesMailBody(findNewestMinutes(request.folder));
    message.from = settings.from;
    message.recipients = request.recipients;
    message.subject = settings.subject;

    SmtpClient client(settings, ui.status);
    if (settings.user.isEmpty()) {
        client.send(message);
        return;
    }
    if (!run.passwords)
        run.passwords = std::make_unique<KeyringPasswordStore>();
    sendSignedIn(client, message, *run.passwords, ui.askPassword);
}

} // namespace quillery
