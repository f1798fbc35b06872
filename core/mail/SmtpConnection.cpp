#include "SmtpConnection.h"

#include "TrustStore.h"
#include "UserError.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslError>
#include <QStringList>

#include <sys/ioctl.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quillery {

namespace {

// Unsent bytes beyond this make write() wait, so that a large message never
// sits in memory twice.
constexpr qint64 WriteHighWater = qint64(256) * 1024;
// What Qt may read ahead from the server; a server that floods us fills this
// and then waits.
constexpr qint64 ReadBufferSize = qint64(64) * 1024;
// How often a wait for the server to take data looks for progress.
constexpr std::chrono::milliseconds ProgressSlice{50};

int remainingMs(const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return -1;
    return int(std::min<qint64>(deadline.remainingTime(), INT_MAX));
}

UserError notReachedInTime(const QString& host)
{
    return UserError(QStringLiteral("The mail server %1 could not be reached in time").arg(host));
}

// Name resolution bounded in time. Qt's own blocking lookup inside
// waitForConnected() takes as long as the system resolver likes, so the
// lookup runs on a thread of its own; when the deadline passes first, the
// thread is left to finish alone and its answer is dropped.
QList<QHostAddress> resolve(const QString& host, const QDeadlineTimer& deadline)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return {literal};

    struct Lookup {
        std::mutex mutex;
        std::condition_variable finished;
        std::optional<QHostInfo> info;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host] {
        QHostInfo info = QHostInfo::fromName(host);
        const std::lock_guard lock(lookup->mutex);
        lookup->info = std::move(info);
        lookup->finished.notify_all();
    }).detach();

    std::unique_lock lock(lookup->mutex);
    const auto done = [&] { return lookup->info.has_value(); };
    if (deadline.isForever())
        lookup->finished.wait(lock, done);
    else if (!lookup->finished.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(),
                                          done))
        throw notReachedInTime(host);
    const QHostInfo& info = *lookup->info;
    if (info.error() != QHostInfo::NoError)
        throw UserError(info.errorString());
    if (info.addresses().isEmpty())
        throw UserError(QStringLiteral("Host not found"));
    return info.addresses();
}

} // namespace

SmtpConnection::SmtpConnection(std::chrono::milliseconds connectLimit,
                               std::chrono::milliseconds stallLimit)
    : m_connectLimit(connectLimit)
    , m_stallLimit(stallLimit)
{
    m_socket.setReadBufferSize(ReadBufferSize);
    // Straight to the server: no proxy, whatever the system's settings say.
    m_socket.setProxy(QNetworkProxy::NoProxy);
}

SmtpConnection::~SmtpConnection()
{
    m_socket.abort();
}

void SmtpConnection::open(const QString& host, quint16 port)
{
    const QDeadlineTimer deadline(m_connectLimit);
    QString lastError;
    for (const QHostAddress& address : resolve(host, deadline)) {
        m_socket.connectToHost(address, port);
        if (m_socket.waitForConnected(remainingMs(deadline)))
            return;
        const bool timedOut =
            m_socket.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired();
        lastError = socketError();
        m_socket.abort();
        if (timedOut)
            throw notReachedInTime(host);
    }
    throw UserError(lastError);
}

void SmtpConnection::startTls(const QString& peerName, QDeadlineTimer deadline)
{
    if (m_socket.bytesAvailable() > 0) {
        m_socket.abort();
        throw UserError(QStringLiteral("The mail server %1 sent data ahead of TLS").arg(peerName));
    }
    QSslConfiguration configuration = m_socket.sslConfiguration();
    configuration.setCaCertificates(trustedAuthorities());
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket.setSslConfiguration(configuration);
    m_socket.setPeerVerifyName(peerName);
    m_socket.startClientEncryption();
    if (m_socket.waitForEncrypted(remainingMs(deadline)))
        return;

    const QList<QSslError> certificateErrors = m_socket.sslHandshakeErrors();
    const bool timedOut =
        m_socket.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired();
    const QString reason = socketError();
    // Whatever went wrong, nothing more goes over this connection: not even
    // QUIT, which would go out in plain text or wait on a broken handshake.
    m_socket.abort();
    if (!certificateErrors.isEmpty()) {
        QStringList reasons;
        for (const QSslError& error : certificateErrors) {
            if (!reasons.contains(error.errorString()))
                reasons.append(error.errorString());
        }
        throw UserError(QStringLiteral("The certificate of %1 could not be verified: %2")
                            .arg(peerName, reasons.join(QStringLiteral("; "))));
    }
    if (timedOut)
        throw UserError(QStringLiteral("The mail server did not answer in time"));
    throw UserError(
        QStringLiteral("The mail server %1 could not start TLS: %2").arg(peerName, reason));
}

QHostAddress SmtpConnection::localAddress() const
{
    return m_socket.localAddress();
}

void SmtpConnection::write(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_socket.state() != QAbstractSocket::ConnectedState ||
        m_socket.write(bytes.data(), bytes.size()) != bytes.size())
        throw UserError(socketError());
    sendUntilAtMost(WriteHighWater);
}

void SmtpConnection::flush()
{
    sendUntilAtMost(0);
    awaitReceipt();
}

void SmtpConnection::sendUntilAtMost(qint64 unsent)
{
    // The system lets us write again only once much of its send buffer is
    // free, which a server that reads slowly but steadily may take far
    // longer than the stall limit to make; its reading shows sooner in what
    // the system still holds, so the wait looks every slice.
    StallWatch watch(*this);
    while (this->unsent() > unsent) {
        m_socket.waitForBytesWritten(watch.sliceMs());
        watch.check();
    }
}

void SmtpConnection::awaitReceipt()
{
    // The system takes megabytes ahead of a slow server. Until the server
    // has them its answer cannot come, and the wait for that answer must not
    // count its reading. A server that has spoken is heard at once.
    StallWatch watch(*this);
    while (unreceived() > 0 && m_socket.bytesAvailable() == 0) {
        m_socket.waitForReadyRead(watch.sliceMs());
        watch.check();
    }
}

qint64 SmtpConnection::unsent() const
{
    return m_socket.bytesToWrite() + m_socket.encryptedBytesToWrite();
}

qint64 SmtpConnection::unreceived() const
{
    int bytes = 0;
#ifdef SIOCOUTQ
    if (::ioctl(int(m_socket.socketDescriptor()), SIOCOUTQ, &bytes) != 0)
        bytes = 0;
#endif
    return bytes;
}

SmtpConnection::StallWatch::StallWatch(const SmtpConnection& connection)
    : m_connection(connection)
    , m_stall(connection.m_stallLimit)
    , m_unsent(connection.unsent())
    , m_unreceived(connection.unreceived())
{
}

int SmtpConnection::StallWatch::sliceMs() const
{
    return int(std::min<qint64>(ProgressSlice.count(), m_stall.remainingTime()));
}

void SmtpConnection::StallWatch::check()
{
    if (m_connection.m_socket.state() != QAbstractSocket::ConnectedState)
        throw UserError(m_connection.socketError());
    const qint64 unsent = m_connection.unsent();
    const qint64 unreceived = m_connection.unreceived();
    // Bytes the system takes from us raise what it holds, so each count is
    // compared on its own.
    const bool progress = unsent < m_unsent || unreceived < m_unreceived;
    m_unsent = unsent;
    m_unreceived = unreceived;
    if (progress)
        m_stall.setRemainingTime(m_connection.m_stallLimit);
    else if (m_stall.hasExpired())
        throw UserError(QStringLiteral("The mail server did not answer in time"));
}

QByteArray SmtpConnection::readLine(QDeadlineTimer deadline)
{
    QByteArray line;
    for (;;) {
        while (m_socket.bytesAvailable() > 0) {
            char buffer[1024];
            // Qt's readLine() takes one byte less than it is given, for a NUL.
            const qint64 room = MaxLineLength - line.size();
            const qint64 n = m_socket.readLine(buffer, std::min<qint64>(sizeof buffer, room + 1));
            if (n <= 0)
                break;
            const bool ended = buffer[n - 1] == '\n';
            line.append(buffer, qsizetype(ended ? n - 1 : n));
            if (ended) {
                if (line.endsWith('\r'))
                    line.chop(1);
                return line;
            }
            if (line.size() >= MaxLineLength)
                return line;
        }
        if (!m_socket.waitForReadyRead(remainingMs(deadline)))
            failWaiting(deadline);
    }
}

void SmtpConnection::close(QByteArrayView farewell, std::chrono::milliseconds limit)
{
    // A farewell behind unsent data would only reach a server that has
    // stopped reading, so it is sent on a clean connection alone.
    if (m_socket.state() == QAbstractSocket::ConnectedState && unsent() == 0) {
        m_socket.write(farewell.data(), farewell.size());
        const QDeadlineTimer deadline(limit);
        while (unsent() > 0 && m_socket.waitForBytesWritten(remainingMs(deadline))) {
        }
        m_socket.disconnectFromHost();
    }
    m_socket.abort();
}

void SmtpConnection::failWaiting(const QDeadlineTimer& deadline)
{
    if (m_socket.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired())
        throw UserError(QStringLiteral("The mail server did not answer in time"));
    throw UserError(socketError());
}

QString SmtpConnection::socketError() const
{
    return m_socket.errorString();
}

} // namespace quillery
