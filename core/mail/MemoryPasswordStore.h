#pragma once

#include "PasswordStore.h"

#include <QHash>
#include <QString>

#include <utility>

namespace quillery {

// Passwords kept in memory for the lifetime of the object: for one run of
// the program where the desktop has no keyring.
class MemoryPasswordStore final : public PasswordStore {
public:
    [[nodiscard]] std::optional<QString> password(const QString& host,
                                                  const QString& user) override;
    void keep(const QString& host, const QString& user, const QString& password) override;
    void forget(const QString& host, const QString& user) override;

private:
    QHash<std::pair<QString, QString>, QString> m_passwords;
};

} // namespace quillery
