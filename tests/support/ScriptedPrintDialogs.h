#pragma once

#include "PrintDialogService.h"

#include <deque>
#include <functional>

namespace quillery::test {

// A print dialog service that answers from a script and counts the dialogs
// shown. It installs itself for its lifetime. A print dialog without a
// scripted answer fails the test and is cancelled.
class ScriptedPrintDialogs final : public PrintDialogService {
public:
    ScriptedPrintDialogs();

    // The next dialog's answer: `choose` sets up the printer as the user
    // would (a PDF file for tests) and returns true to print, false to cancel.
    void answer(std::function<bool(QPrinter&)> choose) { m_answers.push_back(std::move(choose)); }

    // How often the print dialog was shown.
    [[nodiscard]] int shown() const { return m_shown; }
    // True when every scripted answer was used.
    [[nodiscard]] bool allAnswered() const { return m_answers.empty(); }

    bool printDialog(QPrinter& printer) override;

private:
    ScopedPrintDialogService m_installed;
    std::deque<std::function<bool(QPrinter&)>> m_answers;
    int m_shown = 0;
};

} // namespace quillery::test
