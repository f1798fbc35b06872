#pragma once

#include <QList>
#include <QSslCertificate>

#include <optional>

namespace quillery {

// The certificate authorities that the mail client trusts to vouch for a
// mail server: the system's, unless a test installed its own through
// ScopedTrustStore.
[[nodiscard]] QList<QSslCertificate> trustedAuthorities();

// Trusts exactly `authorities`, and not the system's, for the lifetime of the
// object.
class ScopedTrustStore {
public:
    explicit ScopedTrustStore(QList<QSslCertificate> authorities);
    ~ScopedTrustStore();

    ScopedTrustStore(const ScopedTrustStore&) = delete;
    ScopedTrustStore& operator=(const ScopedTrustStore&) = delete;

private:
    std::optional<QList<QSslCertificate>> m_previous;
};

} // namespace quillery
