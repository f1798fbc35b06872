#pragma once

#include "TrustStore.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace quillery::test {

// A server's certificate with its private key, as files and loaded.
struct ServerIdentity {
    QString certificateFile;
    QString keyFile;
    QSslCertificate certificate;
    QSslKey key;
};

// Certificates made with openssl for this test run: an authority that the
// tests trust (through ScopedTrustStore, never the system's store), server
// certificates it signs, and one from an authority that nobody trusts. They
// are made once, on first use, and last for the run.
class TestCertificates {
public:
    // The name on the trusted server certificate: one that the client
    // reaches on loopback.
    static constexpr auto ServerName = "localhost";
    // The name on a certificate that the same authority signs for another
    // server.
    static constexpr auto OtherName = "mail.elsewhere.test";

    [[nodiscard]] static const TestCertificates& instance();

    // False, with the reason in error(), when openssl is missing or failed;
    // tests skip then.
    [[nodiscard]] bool isReady() const { return m_error.isEmpty(); }
    [[nodiscard]] const QString& error() const { return m_error; }

    // Makes `trust` trust the test authority alone, for the lifetime of its
    // value; false when there are no certificates.
    [[nodiscard]] bool trustIn(std::optional<ScopedTrustStore>& trust) const;

    [[nodiscard]] const QSslCertificate& authority() const { return m_authority; }
    [[nodiscard]] const QString& authorityFile() const { return m_authorityFile; }
    // For ServerName, signed by authority().
    [[nodiscard]] const ServerIdentity& server() const { return m_server; }
    // For OtherName, signed by authority().
    [[nodiscard]] const ServerIdentity& otherName() const { return m_otherName; }
    // For ServerName, signed by an authority that is not trusted.
    [[nodiscard]] const ServerIdentity& unknownAuthority() const { return m_unknownAuthority; }

private:
    TestCertificates();

    QTemporaryDir m_folder;
    QString m_error;
    QSslCertificate m_authority;
    QString m_authorityFile;
    ServerIdentity m_server;
    ServerIdentity m_otherName;
    ServerIdentity m_unknownAuthority;
};

} // namespace quillery::test
