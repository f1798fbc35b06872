#pragma once

#include "MailModule.h"

namespace quillery {

// The mail code linked into this binary as a MailModule: what the module
// file exports, and what tests that link the mail code use.
[[nodiscard]] MailModule& linkedMailModule();

} // namespace quillery
