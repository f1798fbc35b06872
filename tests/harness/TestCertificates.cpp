/*
 * Runs the openssl program in a temporary folder and loads the PEM files it writes into Qt's
 * types, for tests that need a TLS server. The constructor does all the work, on the first call of
 * instance(). It stops at the first failure and leaves the reason in m_error, which is all that
 * isReady() looks at; the accessors hold complete data only when that is empty.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace quillery::test {

namespace {

// An unreadable file gives empty bytes. A certificate or key built from them is null, which the
// isNull() checks below turn into an error.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Small elliptic-curve keys: made in milliseconds, and every TLS library
// here takes them.
const QStringList NewKey = {
    QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

} // namespace

// When the certificates are not ready, `trust` keeps what it held. Otherwise emplace() ends a
// trust already in it before making the new one.
bool TestCertificates::trustIn(std::optional<ScopedTrustStore>& trust) const
{
    if (!isReady())
        return false;
    trust.emplace(QList<QSslCertificate>{m_authority});
    return true;
}

const TestCertificates& TestCertificates::instance()
{
    // Built once, even when several threads ask together. A failure is kept too, so openssl is not
    // tried again in this run. Destruction at exit removes the folder with the keys.
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        m_error = QStringLiteral("openssl is not installed (scripts/setup.sh installs it)");
        return;
    }
    const QString folder = m_folder.path() + QLatin1Char('/');
    // Runs openssl; false, with the reason kept, when it fails.
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(openssl, arguments);
        if (process.waitForFinished(20'000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0)
            return true;
        // Still running here means that the 20 seconds have passed; a program that did not start
        // or that exited with an error is already NotRunning.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
        m_error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    };
    // Without -CA, -x509 signs the certificate with its own key. The name "authority" gives
    // authority.key and authority.crt, the paths makeServer builds again for -CAkey and -CA.
    const auto makeAuthority = [&](const QString& name) {
        return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + NewKey +
                   QStringList{
                       QStringLiteral("-keyout"), folder + name + QStringLiteral(".key"),
                       QStringLiteral("-out"), folder + name + QStringLiteral(".crt"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=Quillery test ") + name, QStringLiteral("-addext"),
                       QStringLiteral("basicConstraints=critical,CA:TRUE"),
                       QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign")});
    };
    const auto makeServer = [&](const QString& authority, const QString& hostName,
                                const QString& name, ServerIdentity& identity) {
        identity.certificateFile = folder + name + QStringLiteral(".crt");
        identity.keyFile = folder + name + QStringLiteral(".key");
        if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-CA"),
                             folder + authority + QStringLiteral(".crt"), QStringLiteral("-CAkey"),
                             folder + authority + QStringLiteral(".key")} +
                 NewKey +
                 QStringList{
                     QStringLiteral("-keyout"), identity.keyFile, QStringLiteral("-out"),
                     identity.certificateFile, QStringLiteral("-days"), QStringLiteral("2"),
                     QStringLiteral("-subj"), QStringLiteral("/CN=") + hostName,
                     QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:") + hostName,
                     QStringLiteral("-addext"), QStringLiteral("basicConstraints=CA:FALSE"),
                     QStringLiteral("-addext"), QStringLiteral("extendedKeyUsage=serverAuth")}))
            return false;
        identity.certificate = QSslCertificate(readFile(identity.certificateFile), QSsl::Pem);
        // QSsl::Ec has to match the key type in NewKey, or the key loads as null. No passphrase is
        // needed because -nodes leaves the key unencrypted.
        identity.key = QSslKey(readFile(identity.keyFile), QSsl::Ec, QSsl::Pem);
        if (identity.certificate.isNull() || identity.key.isNull()) {
            m_error = QStringLiteral("the certificate for %1 cannot be loaded").arg(hostName);
            return false;
        }
        return true;
    };
    const QString server = QString::fromLatin1(ServerName);
    // Authorities come first, as signing reads their files. "other-name" differs from "server" in
    // its host name alone, "unknown-authority" in its signer alone, so a refusal has one possible
    // cause.
    if (!makeAuthority(QStringLiteral("authority")) || !makeAuthority(QStringLiteral("stranger")) ||
        !makeServer(QStringLiteral("authority"), server, QStringLiteral("server"), m_server) ||
        !makeServer(QStringLiteral("authority"), QString::fromLatin1(OtherName),
                    QStringLiteral("other-name"), m_otherName) ||
        !makeServer(QStringLiteral("stranger"), server, QStringLiteral("unknown-authority"),
                    m_unknownAuthority))
        return;
    m_authorityFile = folder + QStringLiteral("authority.crt");
    m_authority = QSslCertificate(readFile(m_authorityFile), QSsl::Pem);
    if (m_authority.isNull())
        m_error = QStringLiteral("the test authority cannot be loaded");
}

} // namespace quillery::test
