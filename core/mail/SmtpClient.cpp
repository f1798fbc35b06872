#include "SmtpClient.h"

#include "Clock.h"
#include "SmtpCapabilities.h"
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

// Reads one reply, multi-line ones ("250-...", "250 ...") included; the
// whole reply must arrive within `limit`. Its lines go to `lines` when given.
SmtpReply readReply(SmtpConnection& connection, std::chrono::milliseconds limit,
                    QByteArrayList* lines = nullptr)
{
    const QDeadlineTimer deadline(limit);
    SmtpReply reply;
    for (;;) {
        QByteArray line = connection.readLine(deadline);
        const SmtpReply::Status status = reply.addLine(line);
        if (lines != nullptr)
            lines->append(std::move(line));
        if (status != SmtpReply::Status::Incomplete)
            return reply;
    }
}

// What the user is told of a reply that is not the one required, or that
// breaks the protocol.
QString refusalOf(const SmtpReply& reply)
{
    if (reply.shownLine().isEmpty())
        return QStringLiteral("The mail server sent an empty reply");
    return QString::fromLocal8Bit(reply.shownLine());
}

// Reads one reply and requires its code. A reply that breaks the protocol
// ends the send as a refusal does.
void expectReply(SmtpConnection& connection, int required, std::chrono::milliseconds limit)
{
    const SmtpReply reply = readReply(connection, limit);
    if (reply.code() != required)
        throw UserError(refusalOf(reply));
}

void sendLine(SmtpConnection& connection, const QByteArray& line)
{
    connection.write(line + "\r\n");
    connection.flush();
}

void command(SmtpConnection& connection, const QByteArray& line, int required,
             std::chrono::milliseconds limit)
{
    sendLine(connection, line);
    expectReply(connection, required, limit);
}

// EHLO, and what the server offers in its reply.
SmtpCapabilities extendedHello(SmtpConnection& connection, const QByteArray& name,
                               std::chrono::milliseconds limit)
{
    sendLine(connection, "EHLO " + name);
    QByteArrayList lines;
    const SmtpReply reply = readReply(connection, limit, &lines);
    if (reply.code() != 250)
        throw UserError(refusalOf(reply));
    return SmtpCapabilities(lines);
}

// Sends a line that carries the user name or the password. A permanent
// refusal of it is a refusal of the credentials; anything else is refused as
// any command is.
void credential(SmtpConnection& connection, const QByteArray& line, int required,
                std::chrono::milliseconds limit)
{
    sendLine(connection, line);
    const SmtpReply reply = readReply(connection, limit);
    if (reply.code() == required)
        return;
    if (reply.code() >= 500 && reply.code() < 600)
        throw CredentialsRefused(refusalOf(reply));
    throw UserError(refusalOf(reply));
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

void SmtpClient::checkSettings(const MailMessage& message) const
{
    checkSendable(message);
    requireEncryptionForUser(m_server.security, m_user);
}

void SmtpClient::startTls(SmtpConnection& connection) const
{
    connection.startTls(m_server.host, QDeadlineTimer(m_server.replyLimit));
    status(QStringLiteral("    TLS established"));
}

void SmtpClient::authenticate(SmtpConnection& connection, const SmtpCapabilities& offered)
{
    status(QStringLiteral("    Authenticating"));
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    if (offered.offersAuthentication("PLAIN")) {
        // RFC 4616: no identity to act for, the user, the password.
        const QByteArray response = '\0' + user + '\0' + password;
        credential(connection, "AUTH PLAIN " + response.toBase64(), 235, m_server.replyLimit);
    } else if (offered.offersAuthentication("LOGIN")) {
        command(connection, "AUTH LOGIN", 334, m_server.replyLimit);
        credential(connection, user.toBase64(), 334, m_server.replyLimit);
        credential(connection, password.toBase64(), 235, m_server.replyLimit);
    } else {
        throw UserError(QStringLiteral("The mail server %1 does not offer AUTH PLAIN or AUTH LOGIN")
                            .arg(m_server.host));
    }
    m_credentialsAccepted = true;
    status(QStringLiteral("    Authenticated"));
}

void SmtpClient::send(const MailMessage& message)
{
    checkSettings(message);
    m_credentialsAccepted = false;
    const QString subject = effectiveSubject(message.subject);
    status(QStringLiteral("  Sending Message: ") + subject);
    status(QStringLiteral("Connecting to ") + m_server.host);

    SmtpConnection connection(m_server.connectLimit, m_server.replyLimit);
    connection.open(m_server.host, m_server.port);
    status(QStringLiteral("Socket Connected"));

    const auto disconnect = [&] {
        status(QStringLiteral("Disconnecting"));
        connection.close("QUIT\r\n", std::min(FarewellLimit, m_server.replyLimit));
        status(QStringLiteral("Disconnected"));
    };
    try {
        if (m_server.security == SmtpSecurity::Tls) {
            status(QStringLiteral("Starting TLS"));
            startTls(connection);
        }
        expectReply(connection, 220, m_server.replyLimit);
        const QByteArray localName =
            heloName(QHostInfo::localHostName(), connection.localAddress()).toLocal8Bit();
        if (m_server.security == SmtpSecurity::None) {
            command(connection, "HELO " + localName, 250, m_server.replyLimit);
            status(QStringLiteral("Connected"));
        } else {
            SmtpCapabilities offered = extendedHello(connection, localName, m_server.replyLimit);
            status(QStringLiteral("Connected"));
            if (m_server.security == SmtpSecurity::StartTls) {
                // Never on in plain text: a server that does not offer TLS
                // may be one that an attacker stands in for.
                if (!offered.offers("STARTTLS"))
                    throw UserError(
                        QStringLiteral("The mail server %1 does not offer STARTTLS").arg(m_server.host));
                status(QStringLiteral("Starting TLS"));
                command(connection, "STARTTLS", 220, m_server.replyLimit);
                startTls(connection);
                // What was offered in plain text may have been tampered with.
                offered = extendedHello(connection, localName, m_server.replyLimit);
            }
            if (!m_user.isEmpty())
                authenticate(connection, offered);
        }
        command(connection, "RSET", 250, m_server.replyLimit);
        status(QStringLiteral("    Successful Reset"));
        command(connection, "MAIL FROM:<" + mailAddressOf(message.from).toLocal8Bit() + '>', 250,
                m_server.replyLimit);
        for (const QString& recipient : message.recipients) {
            command(connection, "RCPT TO:<" + mailAddressOf(recipient).toLocal8Bit() + '>', 250,
                    m_server.replyLimit);
            status(QStringLiteral("    To: ") + recipient);
        }
        command(connection, "DATA", 354, m_server.replyLimit);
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
        command(connection, ".", 250, m_server.replyLimit);
        status(QStringLiteral("    Message accepted"));
    } catch (...) {
        disconnect();
        throw;
    }
    disconnect();
}

} // namespace quillery
