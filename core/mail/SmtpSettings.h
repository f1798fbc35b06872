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

// Throws UserError "Authentication needs MailSecurity=starttls or tls" when
// there is a `user` to sign in as but `security` is None: a password never
// goes out in plain text.
void requireEncryptionForUser(SmtpSecurity security, const QString& user);

} // namespace quillery
