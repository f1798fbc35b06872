/*
 * Hands out the certificate authorities from one program-wide override or, while none is set, from
 * the system; a scoped object swaps its list in and the earlier state back.
 */
#include "TrustStore.h"

#include <QSslConfiguration>

#include <utility>

namespace quillery {

namespace {

std::optional<QList<QSslCertificate>>& trustOverride()
{
    static std::optional<QList<QSslCertificate>> authorities;
    return authorities;
}

} // namespace

QList<QSslCertificate> trustedAuthorities()
{
    const auto& authorities = trustOverride();
    // An installed empty list still counts as an override.
    return authorities ? *authorities : QSslConfiguration::systemCaCertificates();
}

ScopedTrustStore::ScopedTrustStore(QList<QSslCertificate> authorities)
    : m_previous(std::exchange(trustOverride(), std::move(authorities)))
{
}

ScopedTrustStore::~ScopedTrustStore()
{
    // Nested objects must therefore end in reverse order.
    trustOverride() = std::move(m_previous);
}

} // namespace quillery
