/*
 * Forwards the MailModule call unchanged to sendNewestMinutes() through one stateless object
 * shared by all callers.
 */
#include "LinkedMailModule.h"

#include "NewestMinutesMail.h"

namespace quillery {

namespace {

class LinkedMailModule final : public MailModule {
public:
    void mailNewestMinutes(const SmtpSettings& settings, const MinutesMailRequest& request,
                           MailRunState& run, const MailStepUi& ui) override
    {
        sendNewestMinutes(settings, request, run, ui);
    }
};

} // namespace

MailModule& linkedMailModule()
{
    // Constructed on the first call and kept until exit, so the returned reference stays valid.
    static LinkedMailModule module;
    return module;
}

} // namespace quillery
