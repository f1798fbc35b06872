#include "PrintSubmission.h"

#if defined(QUILLERY_HAVE_CUPS)
#include <cups/cups.h>
#endif

namespace quillery {

bool lastPrintSubmissionRefused()
{
#if defined(QUILLERY_HAVE_CUPS)
    // Qt's print plugin submits through the same libcups, which keeps the
    // status of each thread's last request; every status past the successful
    // ones means the job was not taken.
    return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
#else
    return false;
#endif
}

} // namespace quillery
