#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quillery {

// Where the editor keeps the password of a mail account between sends,
// under the mail server's name and the user. A password is never written to
// the settings file, a log or the screen.
class PasswordStore {
public:
    virtual ~PasswordStore() = default;

    // The password kept for `user` at `host`; nothing when none is kept.
    [[nodiscard]] virtual std::optional<QString> password(const QString& host,
                                                          const QString& user) = 0;
    // Keeps `password` for `user` at `host`, replacing any kept before.
    virtual void keep(const QString& host, const QString& user, const QString& password) = 0;
    // Forgets the password of `user` at `host`; nothing happens when none is
    // kept.
    virtual void forget(const QString& host, const QString& user) = 0;
};

// Asks the user for a password with the prompt given; nothing for Cancel.
using PasswordPrompt = std::function<std::optional<QString>(const QString& prompt)>;

} // namespace quillery
