#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace quillery::test {

// How a ScriptedSmtpPeer takes message data. By default it takes all there
// is; with a step it takes at most `bytes` per `every` (and no more from the
// system meanwhile, whose receive buffer it keeps small, so that the
// client's writes back up), and with a step of 0 bytes it stops reading once
// message data begins.
struct PeerDataPace {
    std::optional<qint64> bytes;
    std::chrono::milliseconds every{0};
};

// The TLS side of a ScriptedSmtpPeer: the certificate it shows, and whether
// it speaks TLS from the first byte (otherwise only after a StartTls move).
struct PeerTls {
    QSslCertificate certificate = QSslCertificate();
    QSslKey key = QSslKey();
    bool fromFirstByte = false;
};

// A mail server of our own on 127.0.0.1 that plays a script, on a thread of
// its own (the client under test blocks the thread it runs in). It accepts
// one connection, sends the greeting, and answers each line the client sends
// with the next move of the script; after a reply that starts with "354" it
// reads message data up to the line "." and answers that with the next move.
// Lines beyond the script get no answer. Everything the client sends is kept
// (inside TLS, as the client wrote it).
// Message data may be taken at a pace of its own, for a server that reads
// slowly or stops reading. Every wait is bounded, and the peer stops by itself.
class ScriptedSmtpPeer {
public:
    struct Move {
        enum class Kind { Send, Close, Silent, StartTls };
        Kind kind = Kind::Send;
        QByteArray bytes; // sent as they stand for Send
    };

    // Sends `bytes` (give the line ends yourself).
    static Move send(QByteArray bytes) { return {Move::Kind::Send, std::move(bytes)}; }
    // Closes the connection instead of answering; within message data it
    // closes at the first data line.
    static Move close() { return {Move::Kind::Close, {}}; }
    // Answers nothing from here on and waits for the client to go.
    static Move silent() { return {Move::Kind::Silent, {}}; }
    // Sends `bytes` (the go-ahead to STARTTLS), then waits for the client's
    // TLS handshake with the peer's certificate; a failed handshake ends the
    // conversation.
    static Move startTls(QByteArray bytes) { return {Move::Kind::StartTls, std::move(bytes)}; }

    using DataPace = PeerDataPace;

    // `greeting` is the first move, made on connecting.
    ScriptedSmtpPeer(Move greeting, std::vector<Move> replies, DataPace pace = {},
                     PeerTls tls = {});
    ~ScriptedSmtpPeer();

    ScriptedSmtpPeer(const ScriptedSmtpPeer&) = delete;
    ScriptedSmtpPeer& operator=(const ScriptedSmtpPeer&) = delete;

    [[nodiscard]] quint16 port() const { return m_port; }

    struct Record {
        bool connected = false;    // a client connected
        bool clientClosed = false; // the client closed its end
        QByteArray received;       // every byte the client sent
        // Where in `received` TLS began; -1 when it never did.
        qsizetype tlsFrom = -1;
    };
    // Waits (bounded) until the client has gone and the peer has stopped,
    // and tells what happened. Call it once the client is done.
    Record finish();

private:
    void run(Move greeting, std::vector<Move> replies, DataPace pace, PeerTls tls,
             std::promise<quint16> port);

    std::atomic<bool> m_clientDone{false};
    quint16 m_port = 0;
    Record m_record;
    std::thread m_thread;
};

// A port on 127.0.0.1 on which nothing listens (at the moment of asking).
[[nodiscard]] quint16 unusedLoopbackPort();

} // namespace quillery::test
