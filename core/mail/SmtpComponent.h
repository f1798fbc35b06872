#pragma once

#include "MailMessage.h"
#include "MinutesMail.h"
#include "PasswordStore.h"
#include "SmtpSettings.h"

#include <memory>

namespace quillery {

class ProfileFile;

// The editor's SMTP component: the mail step as the window runs it, and what
// the window's run keeps of it between sends (the time limits, the settings
// and the message of the last send, the passwords of the mail accounts).
// Each send goes through the mail module (MailModule.h), which the first
// send loads; until then the component needs nothing of the network.
class SmtpComponent {
public:
    // The time limits of the sends to come; the defaults unless set.
    void setLimits(const SmtpLimits& limits) { m_settings.limits = limits; }

    // Mails the newest minutes file of `request.folder` to the recipient
    // lines of `request` (sendNewestMinutes), with the settings that
    // `settingsFile` holds now, read once before anything else: the stored
    // values count, not what the Options page shows unsaved. Progress texts
    // go to `ui.status`; the password box is `ui.askPassword`. Returns once
    // the server has accepted the message. Throws UserError as
    // readSmtpSettings and sendNewestMinutes do, or as mailModule() when the
    // module cannot be loaded.
    void mailNewestMinutes(const ProfileFile& settingsFile, const MinutesMailRequest& request,
                           const MailStepUi& ui);

    // The settings of the last mail step, with the limits of the next one.
    [[nodiscard]] const SmtpSettings& settings() const { return m_settings; }
    // The message of the last mail step, kept until the next one.
    [[nodiscard]] const MailMessage& message() const { return m_run.message; }
    // The passwords of this run; none before the first send that signs in.
    [[nodiscard]] PasswordStore* passwords() const { return m_run.passwords.get(); }
    // Passwords for this run to use instead of the desktop's keyring.
    void setPasswords(std::unique_ptr<PasswordStore> passwords)
    {
        m_run.passwords = std::move(passwords);
    }

private:
    SmtpSettings m_settings;
    MailRunState m_run;
};

} // namespace quillery
