/*
 * Turns the text of [Options] keys into checked settings. Port and security each pass through a
 * parser that throws on bad text, and the user is then checked against the security, so a caller
 * gets a complete result or an exception.
 */
#include "MailServerSettings.h"

#include "EditorOptions.h"
#include "UserError.h"

namespace quillery {

namespace {

QString readOption(const ProfileFile& file, const char* key)
{
    return file.readString(QLatin1String(OptionsSection), QLatin1String(key), QString());
}

quint16 portOf(const QString& value)
{
    if (value.isEmpty())
        return SmtpSettings::DefaultPort;
    // toUInt alone would let " 25" or "+25" through, as it skips blanks and takes a sign; the
    // digit check refuses both.
    bool digitsOnly = true;
    for (const QChar c : value)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool ok = false;
    const uint port = value.toUInt(&ok);
    // 70000 parses but exceeds 65535; 99999999999 overflows uint, which leaves ok false.
    if (!digitsOnly || !ok || port == 0 || port > 65535)
        throw UserError(QStringLiteral("Invalid MailPort value \"%1\"").arg(value));
    return quint16(port);
}

SmtpSecurity securityOf(const QString& value)
{
    if (value.isEmpty() || value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return SmtpSecurity::None;
    if (value.compare(QLatin1String("starttls"), Qt::CaseInsensitive) == 0)
        return SmtpSecurity::StartTls;
    if (value.compare(QLatin1String("tls"), Qt::CaseInsensitive) == 0)
        return SmtpSecurity::Tls;
    throw UserError(QStringLiteral("Unknown MailSecurity value \"%1\"").arg(value));
}

} // namespace

MailServerSettings readMailServerSettings(const ProfileFile& file)
{
    MailServerSettings settings;
    settings.port = portOf(readOption(file, "MailPort"));
    settings.security = securityOf(readOption(file, "MailSecurity"));
    settings.user = readOption(file, "MailUser");
    // Compares two settings, so it must follow the reading of both.
    requireEncryptionForUser(settings.security, settings.user);
    return settings;
}

} // namespace quillery
