#pragma once

#include "MailMessage.h"

#include <QHostAddress>
#include <QString>

#include <chrono>
#include <functional>

namespace quillery {

// The editor's SMTP client (RFC 821, no authentication, no encryption). It
// sends one message per connection and reports each step of the dialogue as
// a progress text; it never shows anything itself. Every wait is bounded:
// resolving and connecting by the connect limit, each server reply by the
// reply limit, which also bounds how long the server may take no data at
// all (one that keeps reading, however slowly, is never cut off).
class SmtpClient {
public:
    using StatusHandler = std::function<void(const QString&)>;

    static constexpr quint16 DefaultPort = 25;
    static constexpr std::chrono::milliseconds DefaultConnectLimit{30'000};
    static constexpr std::chrono::milliseconds DefaultReplyLimit{60'000};

    // The mail server: a name or a numeric address.
    void setHost(const QString& host) { m_host = host; }
    [[nodiscard]] const QString& host() const { return m_host; }

    void setPort(quint16 port) { m_port = port; }
    [[nodiscard]] quint16 port() const { return m_port; }

    void setConnectLimit(std::chrono::milliseconds limit) { m_connectLimit = limit; }
    void setReplyLimit(std::chrono::milliseconds limit) { m_replyLimit = limit; }

    // Receives each progress text as it happens, in the sending thread.
    void setStatusHandler(StatusHandler handler) { m_status = std::move(handler); }

    // Delivers `message` to every recipient line and returns once the server
    // has accepted it. First checks the message (checkSendable) without any
    // traffic. Then, reporting the texts in brackets:
    //   ["  Sending Message: " + subject] ["Connecting to " + host]
    //   connect ["Socket Connected"], greeting 220,
    //   HELO <heloName> 250 ["Connected"], RSET 250 ["    Successful Reset"],
    //   MAIL FROM:<sender> 250, for each recipient line in order
    //   RCPT TO:<address> 250 ["    To: " + line], DATA 354
    //   ["    SMTP is ready for message"], header lines, an empty line, the
    //   body ["    Waiting for acceptance"], "." 250 ["    Message accepted"],
    //   QUIT without waiting for its reply ["Disconnecting"]
    //   ["Disconnected"].
    // Addresses are taken with mailAddressOf. Body lines are split again at
    // CR LF, LF and a lone CR, each piece sent with CR LF, and a piece that
    // begins with "." gets one more in front.
    // Throws UserError: the checks' messages; the resolver's or socket's
    // message; "The mail server <host> could not be reached in time"; "The
    // mail server did not answer in time" when a reply or the server's
    // taking data keeps us waiting beyond its limit; for a reply with another
    // code than the one required, the server's reply line (the last line of a
    // multi-line reply, cut to 512 bytes); for a reply that breaks the
    // protocol (see SmtpReply), its first line when its lines carry different
    // codes, or else the malformed line. A failure after connecting closes
    // the connection and still reports "Disconnecting" and "Disconnected".
    void send(const MailMessage& message);

private:
    void status(const QString& text) const;

    QString m_host;
    quint16 m_port = DefaultPort;
    std::chrono::milliseconds m_connectLimit = DefaultConnectLimit;
    std::chrono::milliseconds m_replyLimit = DefaultReplyLimit;
    StatusHandler m_status;
};

// The name the client gives in HELO: `hostName` when it is a valid domain
// name (letters, digits and inner hyphens in dot-separated labels of at most
// 63 characters, 253 in all), otherwise the address literal of `local`
// ("[127.0.0.1]", "[IPv6:::1]"). Servers refuse names with "_" or nothing.
[[nodiscard]] QString heloName(const QString& hostName, const QHostAddress& local);

} // namespace quillery
