#pragma once

#include "MemoryPasswordStore.h"
#include "PasswordStore.h"

#include <chrono>

namespace quillery {

// Passwords kept in the desktop's keyring (the Secret Service, through
// QtKeychain) under the service "quilledit" and the key "<user>@<host>", so
// that they outlast the run. Where no keyring answers (no keyring service,
// no session bus, a keyring that refuses us or does not answer within the
// keyring limit), the passwords of this run are kept in memory instead, and
// the keyring is not asked again during the run.
//
// Each call waits for the keyring in a local event loop that takes no user
// input, so the caller's window cannot be worked with meanwhile. Never
// throws.
class KeyringPasswordStore final : public PasswordStore {
public:
    // The longest wait for one answer of the keyring; it may be asking the
    // user to unlock it.
    static constexpr std::chrono::milliseconds DefaultKeyringLimit{60'000};

    [[nodiscard]] std::optional<QString> password(const QString& host,
                                                  const QString& user) override;
    void keep(const QString& host, const QString& user, const QString& password) override;
    void forget(const QString& host, const QString& user) override;

    // True while the keyring answers; false once this run keeps passwords in
    // memory.
    [[nodiscard]] bool usesKeyring() const { return m_keyringAnswers; }

private:
    bool m_keyringAnswers = true;
    MemoryPasswordStore m_runOnly;
};

} // namespace quillery
