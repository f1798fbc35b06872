#pragma once

namespace quillery {

// Whether the print system refused the last print job that this thread
// handed to a print queue. Qt submits a job to the queue when the painter on
// its printer ends, and keeps the print system's answer to itself: the
// painter's end succeeds even when the queue refused the job. Ask right after
// that end, on the same thread. False where the print system gives no such
// answer.
[[nodiscard]] bool lastPrintSubmissionRefused();

} // namespace quillery
