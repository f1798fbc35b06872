// The editor's mail module (MailModule.h): the mail code linked into a
// library of its own, which the editor loads at its first send.
#include "LinkedMailModule.h"

#include <QtGlobal>

#include <type_traits>

// Named as MailModuleEntryName says.
extern "C" Q_DECL_EXPORT quillery::MailModule* quilleditMailModule()
{
    return &quillery::linkedMailModule();
}

static_assert(std::is_same_v<decltype(&quilleditMailModule), quillery::MailModuleEntry>);
