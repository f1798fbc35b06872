#include "LinkedMailModule.h"

namespace {

// The editor's windows of these tests mail through the mail code linked into
// the test binary, where the program loads the same code as its module; the
// seams of the tests (clock, trust store) then reach it.
const quillery::ScopedMailModule g_linkedMail(quillery::linkedMailModule());

} // namespace
