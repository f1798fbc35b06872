#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSslSocket>
#include <QString>

#include <chrono>

namespace quillery {

// One TCP connection to a mail server, plain or inside TLS, used
// synchronously: every call waits in the calling thread (no events are
// processed meanwhile) and returns when it is done, or throws UserError.
// Waits are bounded: connecting, name resolution included, by the connect
// limit; each read and the TLS handshake by the caller's deadline; writing by
// the stall limit, the longest time in which the server takes no bytes at all
// (a server that keeps reading, however slowly, is never cut off). The
// connection is closed with the object.
class SmtpConnection {
public:
    // The longest piece of a line that readLine() returns at once; a longer
    // line comes in pieces of this size, so that a reader that bounds its
    // replies never waits for the end of a line that does not end.
    static constexpr qsizetype MaxLineLength = qsizetype(64) * 1024;

    SmtpConnection(std::chrono::milliseconds connectLimit, std::chrono::milliseconds stallLimit);
    ~SmtpConnection();

    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;

    // Resolves `host` (a name or a numeric address) and connects to `port` on
    // the first of its addresses that accepts. Throws UserError with the
    // resolver's or the socket's message ("Host not found",
    // "Connection refused"), or "The mail server <host> could not be reached
    // in time" when the connect limit runs out.
    void open(const QString& host, quint16 port);

    // Turns the open connection into a TLS one, at once for TLS from the
    // first byte or after the server's go-ahead to STARTTLS (RFC 3207). The
    // server must show a certificate for `peerName` that one of
    // trustedAuthorities() vouches for; the handshake must be done by
    // `deadline`. Throws UserError: "The certificate of <peerName> could not
    // be verified: <reasons>"; "The mail server <peerName> sent data ahead of
    // TLS" when plain-text bytes of the server are still unread (they must
    // not pass for words said inside TLS); "The mail server did not answer in
    // time"; "The mail server <peerName> could not start TLS: <reason>" for
    // any other failure. After a failure the connection is dropped without a
    // farewell.
    void startTls(const QString& peerName, QDeadlineTimer deadline);

    // The local end's address once open.
    [[nodiscard]] QHostAddress localAddress() const;

    // Queues `bytes` for sending; waits while much is still unsent. Throws
    // UserError with the socket's message when the connection breaks, or
    // "The mail server did not answer in time" when it stalls.
    void write(QByteArrayView bytes);

    // Waits until everything queued has reached the server, or the server
    // has sent something (its answer comes first); throws as write().
    void flush();

    // The next line the server sends, without its line end (LF, or CR LF),
    // or the next MaxLineLength bytes of a longer line (its line end not yet
    // come). Throws UserError with the socket's message
    // when the connection breaks first, or "The mail server did not answer in
    // time" when `deadline` runs out.
    [[nodiscard]] QByteArray readLine(QDeadlineTimer deadline);

    // Sends `farewell` if the connection is still up, allowing it at most
    // `limit` to leave, and closes the connection. Never throws; does nothing
    // when already closed.
    void close(QByteArrayView farewell, std::chrono::milliseconds limit);

private:
    // Follows whether the server keeps taking what we send: the stall
    // limit runs from the last time the system took bytes from us or the
    // server took bytes from the system.
    class StallWatch {
    public:
        explicit StallWatch(const SmtpConnection& connection);
        // How long to wait before looking again.
        [[nodiscard]] int sliceMs() const;
        // Throws as write() when the connection broke, or when the stall
        // limit ran out with no progress since.
        void check();

    private:
        const SmtpConnection& m_connection;
        QDeadlineTimer m_stall;
        qint64 m_unsent;
        qint64 m_unreceived;
    };

    // Waits until at most `unsent` bytes are left to hand to the system;
    // throws as write().
    void sendUntilAtMost(qint64 unsent);
    // Waits until the server has received all the system holds for it, or
    // has sent something; throws as write().
    void awaitReceipt();
    // What we hold that the system has not taken yet, encrypted or not.
    [[nodiscard]] qint64 unsent() const;
    // What the system holds that the server has not acknowledged yet; 0
    // where the system does not tell.
    [[nodiscard]] qint64 unreceived() const;
    [[noreturn]] void failWaiting(const QDeadlineTimer& deadline);
    [[nodiscard]] QString socketError() const;

    std::chrono::milliseconds m_connectLimit;
    std::chrono::milliseconds m_stallLimit;
    QSslSocket m_socket;
};

} // namespace quillery
