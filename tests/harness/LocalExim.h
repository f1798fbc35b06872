#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QProcess>
#include <QString>

#include <chrono>

namespace quillery::test {

// What a LocalExim offers beyond plain SMTP.
struct EximOptions {
    // The server's certificate and key; empty for a server without TLS.
    // With them it offers STARTTLS on port() and speaks TLS from the first
    // byte on tlsPort().
    QString certificateFile;
    QString keyFile;
    // The one account it signs in (inside TLS only), by the mechanisms
    // listed ("PLAIN", "LOGIN"); no user for none. User and password hold
    // letters, digits and "-" only.
    QByteArray user;
    QByteArray password;
    QByteArrayList mechanisms = {"PLAIN", "LOGIN"};
    // With an account: take mail only from clients signed in over TLS.
    bool requireSignIn = true;
};

// A private instance of Debian's exim4 on 127.0.0.1 at a free port, with a
// configuration of our own that accepts any sender and recipient and
// delivers every message to a maildir inside `folder`. It runs from
// construction to destruction; nothing of the system's mail setup is used
// or changed. Exim drops to its own user, so `folder` is opened up for it.
// Each stored message carries a header "X-Test-Session" that tells how it
// came: "auth=<mechanism> id=<user> tls=<cipher>", each empty when unused.
class LocalExim {
public:
    explicit LocalExim(const QString& folder, EximOptions options = {});
    ~LocalExim();

    LocalExim(const LocalExim&) = delete;
    LocalExim& operator=(const LocalExim&) = delete;

    // False, with the reason in error(), when exim is missing or would not
    // start; tests skip then.
    [[nodiscard]] bool isRunning() const { return m_error.isEmpty(); }
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] quint16 port() const { return m_port; }
    // The port of TLS from the first byte; 0 without TLS.
    [[nodiscard]] quint16 tlsPort() const { return m_tlsPort; }

    // Waits at most `limit` until `count` messages were delivered and returns
    // them as stored (LF line ends, exim's own headers first), in the order
    // of delivery. Fewer when the limit ran out.
    [[nodiscard]] QByteArrayList waitForMessages(int count, std::chrono::milliseconds limit) const;

    // Removes the messages delivered so far.
    void clearMessages() const;

private:
    bool start(quint16 port, quint16 tlsPort);
    void stop();

    QString m_folder;
    QString m_error;
    EximOptions m_options;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QProcess m_exim;
};

// The body that exim stores for the mail of the minutes file at
// `minutesPath` with `fileLines`: the mail's lines with LF ends.
[[nodiscard]] QByteArray storedMinutesBody(const QString& minutesPath,
                                           const QByteArrayList& fileLines);
// The body of a stored message: what follows its first empty line.
[[nodiscard]] QByteArray messageBody(const QByteArray& stored);
// The value of header `name` of a stored message, unfolded; empty when
// absent.
[[nodiscard]] QByteArray messageHeader(const QByteArray& stored, const QByteArray& name);

} // namespace quillery::test
