#include "SmtpClient.h"

#include "Clock.h"
#include "MailBody.h"
#include "SmtpCapabilities.h"
#include "SmtpConnection.h"
#include "SmtpReply.h"
#include "UserError.h"

#include <QDeadlineTimer>
#include <QHostInfo>

namespace quillery {

namespace {

// Body bytes are handed to the connection in pieces of about this size.
constexpr qsizetype ChunkSize = qsizetype(64) * 1024;
// How long the farewell may take to leave; the server's answer to it is not
// awaited.
constexpr std::chrono::milliseconds FarewellLimit{2'000};

// The longest part of a reply line that the user is shown.
constexpr qsizetype ShownLineLength = 512;

// Reads one reply, multi-line ones ("250-...", "250 ...") included; the
// whole reply must arrive within `limit`, and within the bounds of
// SmtpReply. Its lines go to `lines` when given.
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
    return QString::fromLocal8Bit(reply.shownLine().left(ShownLineLength));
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

bool isValidDomainName(const QString& name)
{
    if (name.isEmpty() || name.size() > 253)
        return false;
    for (const QStringView label : QStringView(name).split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63 || label.front() == QLatin1Char('-') ||
            label.back() == QLatin1Char('-'))
            return false;
        for (const QChar c : label) {
            const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                 (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                 (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                                 c == QLatin1Char('-');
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

SmtpClient::SmtpClient(SmtpSettings settings, MailStatusHandler status)
    : m_settings(std::move(settings))
    , m_status(std::move(status))
{
}

void SmtpClient::status(const QString& text) const
{
    if (m_status)
        m_status(text);
}

void SmtpClient::checkSettings(const MailMessage& message) const
{
    checkSendable(message);
    requireEncryptionForUser(m_settings);
}

void SmtpClient::startTls(SmtpConnection& connection) const
{
    connection.startTls(m_settings.host, QDeadlineTimer(m_settings.limits.reply));
    status(QStringLiteral("    TLS established"));
}

void SmtpClient::authenticate(SmtpConnection& connection, const SmtpCapabilities& offered)
{
    status(QStringLiteral("    Authenticating"));
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    if (offered.offersAuthentication("PLAIN")) {
        // RFC 4616: no identity to act for, the user, the password.
        const QByteArray response = '\0' + user + '\0' + password;
        credential(connection, "AUTH PLAIN " + response.toBase64(), 235, m_settings.limits.reply);
    } else if (offered.offersAuthentication("LOGIN")) {
        command(connection, "AUTH LOGIN", 334, m_settings.limits.reply);
        credential(connection, user.toBase64(), 334, m_settings.limits.reply);
        credential(connection, password.toBase64(), 235, m_settings.limits.reply);
    } else {
        throw UserError(QStringLiteral("The mail server %1 does not offer AUTH PLAIN or AUTH LOGIN")
                            .arg(m_settings.host));
    }
    m_credentialsAccepted = true;
    status(QStringLiteral("    Authenticated"));
}

void SmtpClient::send(const MailMessage& message)
{
    checkSettings(message);
    m_credentialsAccepted = false;
    // Read through before connecting: the server need not wait for it.
    const MailBodyForm body = mailBodyForm(message.body);
    const QString subject = effectiveSubject(message.subject);
    status(QStringLiteral("  Sending Message: ") + subject);
    status(QStringLiteral("Connecting to ") + m_settings.host);

    SmtpConnection connection(m_settings.limits.connect, m_settings.limits.reply);
    connection.open(m_settings.host, m_settings.port);
    status(QStringLiteral("Socket Connected"));

    const auto disconnect = [&] {
        status(QStringLiteral("Disconnecting"));
        connection.close("QUIT\r\n", std::min(FarewellLimit, m_settings.limits.reply));
        status(QStringLiteral("Disconnected"));
    };
    try {
        if (m_settings.security == SmtpSecurity::Tls) {
            status(QStringLiteral("Starting TLS"));
            startTls(connection);
        }
        expectReply(connection, 220, m_settings.limits.reply);
        const QByteArray localName =
            heloName(QHostInfo::localHostName(), connection.localAddress()).toLocal8Bit();
        SmtpCapabilities offered;
        if (m_settings.security == SmtpSecurity::None) {
            command(connection, "HELO " + localName, 250, m_settings.limits.reply);
            status(QStringLiteral("Connected"));
        } else {
            offered = extendedHello(connection, localName, m_settings.limits.reply);
            status(QStringLiteral("Connected"));
            if (m_settings.security == SmtpSecurity::StartTls) {
                // Never on in plain text: a server that does not offer TLS
                // may be one that an attacker stands in for.
                if (!offered.offers("STARTTLS"))
                    throw UserError(QStringLiteral("The mail server %1 does not offer STARTTLS")
                                        .arg(m_settings.host));
                status(QStringLiteral("Starting TLS"));
                command(connection, "STARTTLS", 220, m_settings.limits.reply);
                startTls(connection);
                // What was offered in plain text may have been tampered with.
                offered = extendedHello(connection, localName, m_settings.limits.reply);
            }
            if (!m_settings.user.isEmpty())
                authenticate(connection, offered);
        }
        command(connection, "RSET", 250, m_settings.limits.reply);
        status(QStringLiteral("    Successful Reset"));
        // 8-bit text is announced where the server takes it (RFC 6152); a
        // plain-text HELO server hears nothing of it, as it always has.
        QByteArray sender = "MAIL FROM:<" + mailAddressOf(message.from).toLocal8Bit() + '>';
        if (body.eightBit() && offered.offers("8BITMIME"))
            sender += " BODY=8BITMIME";
        command(connection, sender, 250, m_settings.limits.reply);
        for (const QString& recipient : message.recipients) {
            command(connection, "RCPT TO:<" + mailAddressOf(recipient).toLocal8Bit() + '>', 250,
                    m_settings.limits.reply);
            status(QStringLiteral("    To: ") + recipient);
        }
        command(connection, "DATA", 354, m_settings.limits.reply);
        status(QStringLiteral("    SMTP is ready for message"));

        QByteArray chunk = headerLines(message, currentDateTime(),
                                       newMessageId(message.from, m_settings.host), body);
        chunk += "\r\n";
        chunk.reserve(ChunkSize + 1024);
        for (const QByteArray& line : message.body) {
            appendDataLines(chunk, line, body);
            if (chunk.size() >= ChunkSize) {
                connection.write(chunk);
                chunk.resize(0);
            }
        }
        connection.write(chunk);
        connection.flush();
        status(QStringLiteral("    Waiting for acceptance"));
        command(connection, ".", 250, m_settings.limits.reply);
        status(QStringLiteral("    Message accepted"));
    } catch (...) {
        disconnect();
        throw;
    }
    disconnect();
}

} // namespace quillery
