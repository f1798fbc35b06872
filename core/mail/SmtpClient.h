#pragma once

#include "MailMessage.h"
#include "MailStatus.h"
#include "SmtpSettings.h"
#include "UserError.h"

#include <QHostAddress>
#include <QString>

namespace quillery {

class SmtpCapabilities;
class SmtpConnection;

// The server's refusal of the user name and password: a permanent refusal
// (a 5xx reply, such as 535) of the credentials. Its message is the server's
// reply line, as for any refused command.
class CredentialsRefused : public UserError {
public:
    using UserError::UserError;
};

// The editor's SMTP client. It sends one message per connection and reports
// each step of the dialogue as a progress text; it never shows anything
// itself. By default it speaks RFC 821 in plain text without
// authentication; it can protect the connection with TLS and then sign in.
// Every wait is bounded: resolving and connecting by the connect limit, each
// server reply and each TLS handshake by the reply limit, which also bounds
// how long the server may take no data at all (one that keeps reading,
// however slowly, is never cut off).
class SmtpClient {
public:
    explicit SmtpClient(SmtpSettings settings, MailStatusHandler status = {});

    // The server, security, account and time limits of the sends.
    [[nodiscard]] const SmtpSettings& settings() const { return m_settings; }

    // The password of settings().user, for the sends that follow.
    void setPassword(const QString& password) { m_password = password; }

    // The checks that send() makes before any traffic: checkSendable, then
    // requireEncryptionForUser of the settings.
    void checkSettings(const MailMessage& message) const;

    // Delivers `message` to every recipient line and returns once the server
    // has accepted it. First checks (checkSettings) without any traffic.
    // Then, reporting the texts in brackets:
    //   ["  Sending Message: " + subject] ["Connecting to " + host]
    //   connect ["Socket Connected"],
    //   with Tls: ["Starting TLS"] handshake ["    TLS established"],
    //   greeting 220,
    //   with None: HELO <heloName> 250 ["Connected"];
    //   otherwise: EHLO <heloName> 250 ["Connected"], and with StartTls:
    //     STARTTLS offered ["Starting TLS"] STARTTLS 220, handshake
    //     ["    TLS established"], EHLO <heloName> 250;
    //   with a user in the settings ["    Authenticating"]: AUTH PLAIN <initial response>
    //     235 where the (last) EHLO reply offers PLAIN, or else AUTH LOGIN
    //     334, <user> 334, <password> 235 ["    Authenticated"],
    //   RSET 250 ["    Successful Reset"],
    //   MAIL FROM:<sender> 250, for each recipient line in order
    //   RCPT TO:<address> 250 ["    To: " + line], DATA 354
    //   ["    SMTP is ready for message"], header lines, an empty line, the
    //   body ["    Waiting for acceptance"], "." 250 ["    Message accepted"],
    //   QUIT without waiting for its reply ["Disconnecting"]
    //   ["Disconnected"].
    // Addresses are taken with mailAddressOf. The header lines are those of
    // headerLines() with a new Message-ID (newMessageId with the host), the
    // body goes in its mailBodyForm() as appendDataLines() gives it, and
    // where that is 8-bit and the (last) EHLO reply offers 8BITMIME, MAIL
    // FROM carries " BODY=8BITMIME". User and password go out in UTF-8,
    // base64-encoded.
    // Throws UserError: the checks' messages; the resolver's or socket's
    // message; "The mail server <host> could not be reached in time"; "The
    // mail server did not answer in time" when a reply, a TLS handshake or
    // the server's taking data keeps us waiting beyond its limit; the TLS
    // failures of SmtpConnection::startTls; "The mail server <host> does not
    // offer STARTTLS"; "The mail server <host> does not offer AUTH PLAIN or
    // AUTH LOGIN"; for a reply with another code than the one required, the
    // server's reply line (the last line of a multi-line reply, cut to 512
    // bytes), as CredentialsRefused when it is a 5xx reply to the user name
    // or password; for a reply that breaks the protocol (see SmtpReply), its
    // first line when its lines carry different codes or go beyond the
    // bounds of a reply, or else the malformed line (each cut to 512 bytes).
    // A failure after connecting closes the connection and still
    // reports "Disconnecting" and "Disconnected".
    void send(const MailMessage& message);

    // True when the server accepted the credentials during the last send,
    // whether or not the message went through after that.
    [[nodiscard]] bool credentialsAccepted() const { return m_credentialsAccepted; }

private:
    void status(const QString& text) const;
    // The handshake of `connection`, with its progress texts.
    void startTls(SmtpConnection& connection) const;
    // Signs in with the first mechanism of ours that `offered` lists.
    void authenticate(SmtpConnection& connection, const SmtpCapabilities& offered);

    SmtpSettings m_settings;
    QString m_password;
    bool m_credentialsAccepted = false;
    MailStatusHandler m_status;
};

// The name the client gives in HELO and EHLO: `hostName` when it is a valid
// domain name (letters, digits and inner hyphens in dot-separated labels of
// at most 63 characters, 253 in all), otherwise the address literal of
// `local` ("[127.0.0.1]", "[IPv6:::1]"). Servers refuse names with "_" or
// nothing.
[[nodiscard]] QString heloName(const QString& hostName, const QHostAddress& local);

} // namespace quillery
