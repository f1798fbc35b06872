/*
 * Hands a target to an opener and turns the outcome into a plain return or a UserError. ShellOpen
 * tests for success first, then looks through the table of known failures, and last builds a
 * general message that names the target. ScopedOpener swaps the static opener that ShellOpen reads
 * on each call.
 */
#include "ShellOpen.h"

#include "UserError.h"

#include <utility>

namespace quillery {

namespace {

using State = OpenerOutcome::State;

Opener& openerOverride()
{
    // Empty until a ScopedOpener fills it; ShellOpen then falls back to runDesktopOpener.
    static Opener opener;
    return opener;
}

// The failures of the desktop's opener that have a message of their own, by
// the closest meaning among the shell's classic error texts.
struct KnownFailure {
    State state;
    int exitCode; // for State::Exited only
    const char* message;
};

constexpr auto NoAssociation =
    "There is no application associated with the given filename extension.";

constexpr KnownFailure KnownFailures[] = {
    {State::NotStarted, 0, NoAssociation},
    {State::Exited, 2, "The specified file was not found."},
    {State::Exited, 3, NoAssociation},
    {State::Exited, 4, "The filename association is incomplete or invalid."},
};

bool opened(const OpenerOutcome& outcome)
{
    return outcome.state == State::StillRunning ||
           (outcome.state == State::Exited && outcome.exitCode == 0);
}

QString otherFailure(const QString& target, const OpenerOutcome& outcome)
{
    if (outcome.state == State::Crashed)
        return QStringLiteral("Unable to open %1: xdg-open ended unexpectedly").arg(target);
    return QStringLiteral("Unable to open %1: xdg-open failed with exit code %2")
        .arg(target)
        .arg(outcome.exitCode);
}

} // namespace

void ShellOpen(const QString& target)
{
    const Opener& opener = openerOverride();
    const OpenerOutcome outcome = opener ? opener(target) : runDesktopOpener(target);
    if (opened(outcome))
        return;
    for (const KnownFailure& failure : KnownFailures) {
        // The exit code counts only for Exited. Exit code 3 passes over the first two rows and
        // matches the third; a crash matches no row and goes on to otherFailure().
        if (failure.state == outcome.state &&
            (outcome.state != State::Exited || failure.exitCode == outcome.exitCode))
            throw UserError(QString::fromLatin1(failure.message));
    }
    throw UserError(otherFailure(target, outcome));
}

ScopedOpener::ScopedOpener(Opener opener)
    : m_previous(std::exchange(openerOverride(), std::move(opener)))
{
}

// Restores the opener found at construction, so nested objects must end in reverse order.
ScopedOpener::~ScopedOpener()
{
    openerOverride() = std::move(m_previous);
}

} // namespace quillery
