#include "ScriptedSmtpPeer.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace quillery::test {

namespace {

using Clock = std::chrono::steady_clock;

// The peer never outlives this, whatever the client does.
constexpr std::chrono::seconds Lifetime{30};
// Once the client says it is done, the peer waits this long for it to close.
constexpr std::chrono::seconds Lingering{3};
// The slice of every wait, so that the peer notices the client being done.
constexpr int SliceMs = 20;
// The system's receive buffer of a peer that takes message data at a pace:
// small, so that the system passes on its reading in small steps and holds
// little that it has not read.
constexpr int PacedReceiveBuffer = 16 * 1024;

// Takes each connection as a socket that can turn to TLS.
class TlsCapableServer final : public QTcpServer {
protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto socket = std::make_unique<QSslSocket>();
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket.release());
    }
};

} // namespace

ScriptedSmtpPeer::ScriptedSmtpPeer(Move greeting, std::vector<Move> replies, DataPace pace,
                                   PeerTls tls)
{
    std::promise<quint16> bound;
    std::future<quint16> port = bound.get_future();
    m_thread = std::thread(&ScriptedSmtpPeer::run, this, std::move(greeting), std::move(replies),
                           pace, std::move(tls), std::move(bound));
    m_port = port.get();
}

ScriptedSmtpPeer::~ScriptedSmtpPeer()
{
    if (m_thread.joinable())
        finish();
}

ScriptedSmtpPeer::Record ScriptedSmtpPeer::finish()
{
    m_clientDone = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_record;
}

void ScriptedSmtpPeer::run(Move greeting, std::vector<Move> replies, DataPace pace, PeerTls tls,
                           std::promise<quint16> port)
{
    TlsCapableServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        port.set_value(0);
        return;
    }
    if (pace.bytes) {
        // The connection takes the size from the listening socket.
        const int size = PacedReceiveBuffer;
        ::setsockopt(int(server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    port.set_value(server.serverPort());

    const Clock::time_point hardStop = Clock::now() + Lifetime;
    std::optional<Clock::time_point> doneAt;
    const auto expired = [&] {
        const Clock::time_point now = Clock::now();
        if (now > hardStop)
            return true;
        if (m_clientDone && !doneAt)
            doneAt = now;
        return doneAt && now - *doneAt > Lingering;
    };

    std::unique_ptr<QSslSocket> socket;
    while (!socket) {
        const bool lastLook = m_clientDone;
        if (server.waitForNewConnection(lastLook ? 0 : SliceMs) || server.hasPendingConnections())
            socket.reset(static_cast<QSslSocket*>(server.nextPendingConnection()));
        else if (lastLook || expired())
            return;
    }
    socket->setParent(nullptr);
    m_record.connected = true;
    // Qt would otherwise take everything the system has at once.
    if (pace.bytes)
        socket->setReadBufferSize(std::max<qint64>(*pace.bytes, 1));

    QByteArray pending;
    bool inData = false;
    const auto readLine = [&]() -> std::optional<QByteArray> {
        for (;;) {
            const qsizetype end = pending.indexOf('\n');
            if (end >= 0) {
                QByteArray line = pending.left(end + 1);
                pending.remove(0, end + 1);
                return line;
            }
            if (expired())
                return std::nullopt;
            const bool paced = inData && pace.bytes;
            if (paced && *pace.bytes == 0) {
                while (!m_clientDone && !expired())
                    std::this_thread::sleep_for(std::chrono::milliseconds(SliceMs));
                return std::nullopt;
            }
            if (paced)
                std::this_thread::sleep_for(pace.every);
            if (socket->bytesAvailable() > 0 || socket->waitForReadyRead(SliceMs)) {
                const QByteArray got = paced ? socket->read(*pace.bytes) : socket->readAll();
                m_record.received += got;
                pending += got;
            } else if (socket->state() != QAbstractSocket::ConnectedState) {
                m_record.received += socket->readAll();
                m_record.clientClosed = true;
                return std::nullopt;
            }
        }
    };

    const auto sendBytes = [&](const QByteArray& bytes) {
        socket->write(bytes);
        while (socket->bytesToWrite() + socket->encryptedBytesToWrite() > 0 &&
               socket->state() == QAbstractSocket::ConnectedState && !expired())
            socket->waitForBytesWritten(SliceMs);
    };
    // The server's half of the handshake; false when it failed.
    const auto startTls = [&] {
        socket->setLocalCertificate(tls.certificate);
        socket->setPrivateKey(tls.key);
        socket->startServerEncryption();
        while (!socket->isEncrypted()) {
            if (socket->state() != QAbstractSocket::ConnectedState || expired())
                return false;
            socket->waitForEncrypted(SliceMs);
        }
        m_record.tlsFrom = m_record.received.size();
        return true;
    };

    // Plays one move; false when the conversation is over.
    const auto play = [&](const Move& move) {
        switch (move.kind) {
        case Move::Kind::Send:
            sendBytes(move.bytes);
            return true;
        case Move::Kind::StartTls:
            sendBytes(move.bytes);
            return startTls();
        case Move::Kind::Close:
            socket->disconnectFromHost();
            socket->abort();
            return false;
        case Move::Kind::Silent:
            while (readLine()) {
            }
            return false;
        }
        return false;
    };

    if (tls.fromFirstByte && !startTls())
        return;
    if (!play(greeting))
        return;
    size_t next = 0;
    while (const std::optional<QByteArray> line = readLine()) {
        if (inData) {
            if (next < replies.size() && replies[next].kind == Move::Kind::Close) {
                play(replies[next]);
                return;
            }
            if (*line != ".\r\n")
                continue;
            inData = false;
        }
        if (next >= replies.size())
            continue;
        const Move& move = replies[next++];
        if (!play(move))
            return;
        inData = move.kind == Move::Kind::Send && move.bytes.startsWith("354");
    }
}

quint16 unusedLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

} // namespace quillery::test
