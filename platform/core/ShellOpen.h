#pragma once

#include "DesktopOpener.h"

#include <QString>

#include <functional>

namespace quillery {

// Opens `target` (a web address, a "mailto:" address, a file) with the
// user's default program for it, through the desktop's opener, and returns
// once the target has been handed over; it does not wait for that program.
// The opener's outcome gives the error, a UserError with the message:
// - opener missing, or no program for the target (exit 3):
//   "There is no application associated with the given filename extension."
// - target not found (exit 2): "The specified file was not found."
// - the program for the target failed (exit 4):
//   "The filename association is incomplete or invalid."
// - any other exit code, or an opener that crashed: "Unable to open <target>: "
//   and what went wrong.
// An opener still running after its hand-over time counts as opened.
void ShellOpen(const QString& target);

// The opener that ShellOpen runs: runDesktopOpener with its defaults unless a
// test installed another through ScopedOpener.
using Opener = std::function<OpenerOutcome(const QString& target)>;

// Replaces ShellOpen's opener for the lifetime of the object.
class ScopedOpener {
public:
    explicit ScopedOpener(Opener opener);
    ~ScopedOpener();

    ScopedOpener(const ScopedOpener&) = delete;
    ScopedOpener& operator=(const ScopedOpener&) = delete;

private:
    Opener m_previous;
};

} // namespace quillery
