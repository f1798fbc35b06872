#include "SmtpClient.h"

#include "Clock.h"
#include "SmtpConnection.h"
#include "SmtpReply.h"
#include "UserError.h"

#include <QDeadlineTimer>
#include <QHostInfo>

namespace quillery {

namespace {

// Body bytes are handed to the connection in pieces of about this size.
constexpr qsizetype ChunkSize = 64 * 1024;
// How long the farewell may take to leave; the server's answer to it is not
// awaited.
constexpr std::chrono::milliseconds FarewellLimit{2'000};

// Reads one reply, multi-line ones ("250-...", "250 ...") included, and
// requires its code; the whole reply must arrive within `limit`. A reply
// that breaks the protocol ends the send as a refusal does.
void expectReply(SmtpConnection& connection, int required, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    SmtpReply reply;
    while (reply.addLine(connection.readLine(deadline)) == SmtpReply::Status::Incomplete) {
    }
    if (reply.code() == required)
        return;
    if (reply.shownLine().isEmpty())
        throw UserError(QStringLiteral("The mail server sent an empty reply"));
    throw UserError(QString::fromLocal8Bit(reply.shownLine()));
}

void command(SmtpConnection& connection, const QByteArray& line, int required,
             std::chrono::milliseconds limit)
{
    connection.write(line + "\r\n");
    connection.flush();
    expectReply(connection, required, limit);
}

// Appends one body line as it goes on the wire: every CR LF, LF or lone CR
// inside it starts a new line, so that no bare line end reaches the server,
// and a line beginning with "." is stuffed with another.
void appendBodyLine(QByteArray& out, const QByteArray& line)
{
    const char* at = line.constData();
    const char* const end = at + line.size();
    for (;;) {
        const char* stop = at;
        while (stop != end && *stop != '\r' && *stop != '\n')
            ++stop;
        if (stop != at && *at == '.')
            out += '.';
        out.append(at, stop - at);
        out += "\r\n";
        if (stop == end)
            return;
        at = stop + 1;
        if (*stop == '\r' && at != end && *at == '\n')
            ++at;
        if (at == end)
            return;
    }
}

bool isValidDomainName(const QString& name)
{
    if (name.isEmpty() || name.size() > 253)
        return false;
    for (const QStringView label : QStringView(name).split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63 || label.front() == QLatin1Char('-')
            || label.back() == QLatin1Char('-'))
            return false;
        for (const QChar c : label) {
            const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
            if (!allowed)
                return false;
        }
    }
    return true;
}

} // namespace

QString heloName(const QString& hostName, const QHostAddress& local)
{
    if (isValidDomainName(hostName))
        return hostName;
    bool isV4 = false;
    const quint32 v4 = local.toIPv4Address(&isV4);
    if (isV4)
        return QStringLiteral("[%1]").arg(QHostAddress(v4).toString());
    QHostAddress bare = local;
    bare.setScopeId(QString());
    return QStringLiteral("[IPv6:%1]").arg(bare.toString());
}

void SmtpClient::status(const QString& text) const
{
    if (m_status)
        m_status(text);
}

void SmtpClient::send(const MailMessage& message)
{
    checkSendable(message);
    const QString subject = effectiveSubject(message.subject);
    status(QStringLiteral("  Sending Message: ") + subject);
    status(QStringLiteral("Connecting to ") + m_host);

    SmtpConnection connection(m_connectLimit, m_replyLimit);
    connection.open(m_host, m_port);
    status(QStringLiteral("Socket Connected"));

    const auto disconnect = [&] {
        status(QStringLiteral("Disconnecting"));
        connection.close("QUIT\r\n", std::min(FarewellLimit, m_replyLimit));
        status(QStringLiteral("Disconnected"));
    };
    try {
        expectReply(connection, 220, m_replyLimit);
        const QString localName = heloName(QHostInfo::localHostName(), connection.localAddress());
        command(connection, "HELO " + localName.toLocal8Bit(), 250, m_replyLimit);
        status(QStringLiteral("Connected"));
        command(connection, "RSET", 250, m_replyLimit);
        status(QStringLiteral("    Successful Reset"));
        command(connection, "MAIL FROM:<" + mailAddressOf(message.from).toLocal8Bit() + '>', 250,
                m_replyLimit);
        for (const QString& recipient : message.recipients) {
            command(connection, "RCPT TO:<" + mailAddressOf(recipient).toLocal8Bit() + '>', 250,
                    m_replyLimit);
            status(QStringLiteral("    To: ") + recipient);
        }
        command(connection, "DATA", 354, m_replyLimit);
        status(QStringLiteral("    SMTP is ready for message"));

        QByteArray chunk = headerLines(message, currentDateTime());
        chunk += "\r\n";
        chunk.reserve(ChunkSize + 1024);
        for (const QByteArray& line : message.body) {
            appendBodyLine(chunk, line);
            if (chunk.size() >= ChunkSize) {
                connection.write(chunk);
                chunk.resize(0);
            }
        }
        connection.write(chunk);
        connection.flush();
        status(QStringLiteral("    Waiting for acceptance"));
        command(connection, ".", 250, m_replyLimit);
        status(QStringLiteral("    Message accepted"));
    } catch (...) {
        disconnect();
        throw;
    }
    disconnect();
}

} // namespace quillery
