/*
 * Holds passwords in a hash keyed by host and user, both matched case-sensitively.
 */
#include "MemoryPasswordStore.h"

namespace quillery {

std::optional<QString> MemoryPasswordStore::password(const QString& host, const QString& user)
{
    const auto found = m_passwords.constFind({host, user});
    if (found == m_passwords.constEnd())
        return std::nullopt;
    // An empty password that was kept comes back as a value, not as nullopt.
    return *found;
}

void MemoryPasswordStore::keep(const QString& host, const QString& user, const QString& password)
{
    m_passwords.insert({host, user}, password);
}

void MemoryPasswordStore::forget(const QString& host, const QString& user)
{
    m_passwords.remove({host, user});
}

} // namespace quillery
