#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

namespace quillery {

// How the client protects its connection to the mail server.
enum class SmtpSecurity {
    None,     // plain text throughout, greeting with HELO (RFC 821)
    StartTls, // EHLO, STARTTLS, then EHLO again inside TLS (RFC 3207)
    Tls,      // TLS from the first byte, as on port 465 (RFC 8314)
};

// The mail server of one send and how long each of its steps may take (see
// SmtpClient).
struct SmtpSettings {
    static constexpr quint16 DefaultPort = 25;
    static constexpr std::chrono::milliseconds DefaultConnectLimit{30'000};
    static constexpr std::chrono::milliseconds DefaultReplyLimit{60'000};

    // A name or a numeric address.
    QString host;
    quint16 port = DefaultPort;
    SmtpSecurity security = SmtpSecurity::None;
    std::chrono::milliseconds connectLimit = DefaultConnectLimit;
    std::chrono::milliseconds replyLimit = DefaultReplyLimit;
};

// The server settings of something that sends mail, one at a time as the
// editor's settings and tests give them.
class SmtpServerOptions {
public:
    // The mail server, its port, security and time limits at once.
    void setServer(const SmtpSettings& server) { m_server = server; }
    [[nodiscard]] const SmtpSettings& server() const { return m_server; }

    // The mail server: a name or a numeric address. With TLS, its
    // certificate must be made out to this name.
    void setHost(const QString& host) { m_server.host = host; }
    [[nodiscard]] const QString& host() const { return m_server.host; }

    void setPort(quint16 port) { m_server.port = port; }
    [[nodiscard]] quint16 port() const { return m_server.port; }

    void setSecurity(SmtpSecurity security) { m_server.security = security; }
    [[nodiscard]] SmtpSecurity security() const { return m_server.security; }

    void setConnectLimit(std::chrono::milliseconds limit) { m_server.connectLimit = limit; }
    void setReplyLimit(std::chrono::milliseconds limit) { m_server.replyLimit = limit; }

protected:
    SmtpSettings m_server;
};

// Throws UserError "Authentication needs MailSecurity=starttls or tls" when
// there is a `user` to sign in as but `security` is None: a password never
// goes out in plain text.
void requireEncryptionForUser(SmtpSecurity security, const QString& user);

} // namespace quillery
