#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>

namespace quillery {

class ProfileFile;

// How the client protects its connection to the mail server.
enum class SmtpSecurity {
    None,     // plain text throughout, greeting with HELO (RFC 821)
    StartTls, // EHLO, STARTTLS, then EHLO again inside TLS (RFC 3207)
    Tls,      // TLS from the first byte, as on port 465 (RFC 8314)
};

// How long each step of a send may take (see SmtpClient). These are the
// editor's own: no key of the settings file sets them.
struct SmtpLimits {
    static constexpr std::chrono::milliseconds DefaultConnect{30'000};
    static constexpr std::chrono::milliseconds DefaultReply{60'000};

    // Resolving the server's name and connecting.
    std::chrono::milliseconds connect = DefaultConnect;
    // Each reply and TLS handshake, and the longest time the server may take
    // no data at all.
    std::chrono::milliseconds reply = DefaultReply;
};

// Everything that one mail step takes from the settings file, read at once,
// and the time limits of its send. A new mail setting is a field here, read
// by readSmtpSettings() and used where the mail is built or sent.
struct SmtpSettings {
    static constexpr quint16 DefaultPort = 25;

    // HostAddress: the mail server, a name or a numeric address. With TLS,
    // its certificate must be made out to this name.
    QString host;
    // MailPort.
    quint16 port = DefaultPort;
    // MailSecurity.
    SmtpSecurity security = SmtpSecurity::None;
    // MailUser: the account to sign in as; empty for none.
    QString user;
    // EmailFrom: the sender, as stored ("Keeper <keeper@harnock.example>").
    QString from;
    // EmailSubject: the subject line, as stored.
    QString subject;
    SmtpLimits limits;
};

// The mail settings from one reading of the file, all in [Options]:
// HostAddress, EmailFrom and EmailSubject with the defaults that the Options
// page shows for them (readEditorOptions); and the keys that the Options
// page does not show, set in the file by hand: MailPort (a port number,
// default 25), MailSecurity ("none", the default, "starttls" or "tls", in
// any letter case) and MailUser (default empty), each taking its default
// when absent or empty. Without these the mail goes out as always: port 25,
// plain text, no authentication. The limits are the defaults.
// Throws UserError, before anything is sent: "Invalid MailPort value
// "<value>"" for anything but a number from 1 to 65535; "Unknown
// MailSecurity value "<value>""; and as requireEncryptionForUser.
[[nodiscard]] SmtpSettings readSmtpSettings(const ProfileFile& file);

// Throws UserError "Authentication needs MailSecurity=starttls or tls" when
// `settings` name a user to sign in as but no encryption: a password never
// goes out in plain text.
void requireEncryptionForUser(const SmtpSettings& settings);

} // namespace quillery
