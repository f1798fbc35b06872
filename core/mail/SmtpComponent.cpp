/*
 * Rereads the settings for each send, then hands over to the mail module.
 */
#include "SmtpComponent.h"

#include "MailModule.h"

namespace quillery {

void SmtpComponent::mailNewestMinutes(const ProfileFile& settingsFile,
                                      const MinutesMailRequest& request, const MailStepUi& ui)
{
    SmtpSettings settings = readSmtpSettings(settingsFile);
    // Carried over because the next line replaces m_settings whole, values from setLimits
    // included.
    settings.limits = m_settings.limits;
    m_settings = std::move(settings);
    mailModule().mailNewestMinutes(m_settings, request, m_run, ui);
}

} // namespace quillery
