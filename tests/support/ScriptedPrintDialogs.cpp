/*
 * Counts each print dialog, then lets the next scripted function set up the printer and decide
 * whether to print.
 */
#include "ScriptedPrintDialogs.h"

#include <gtest/gtest.h>

namespace quillery::test {

ScriptedPrintDialogs::ScriptedPrintDialogs()
    : m_installed(*this)
{
}

bool ScriptedPrintDialogs::printDialog(QPrinter& printer)
{
    ++m_shown;
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected print dialog";
        return false;
    }
    // Moved out first, because pop_front() destroys the entry.
    const auto choose = std::move(m_answers.front());
    m_answers.pop_front();
    return choose(printer);
}

} // namespace quillery::test
