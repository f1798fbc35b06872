/*
 * Builds the mail settings of one send from a single snapshot of the settings file, so that all
 * values belong together. Host, sender and subject come through the editor's options; port,
 * security and user are read as raw text and converted here. A bad value throws, so the caller
 * never gets half-filled settings.
 */
#include "SmtpSettings.h"

#include "EditorOptions.h"
#include "ProfileDocument.h"
#include "ProfileFile.h"
#include "UserError.h"

namespace quillery {

namespace {

QString readOption(const ProfileDocument& file, const char* key)
{
    return file.readString(QLatin1String(OptionsSection), QLatin1String(key), QString());
}

quint16 portOf(const QString& value)
{
    if (value.isEmpty())
        return SmtpSettings::DefaultPort;
    // toUInt() alone ignores surrounding white space, so " 25 " would pass without this test.
    bool digitsOnly = true;
    for (const QChar c : value)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool ok = false;
    const uint port = value.toUInt(&ok);
    // 70000 fits a uint and leaves ok true, so only the range test stops quint16 from wrapping it
    // to 4464.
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
    // A misspelt value must not fall back to None, which would send in plain text.
    throw UserError(QStringLiteral("Unknown MailSecurity value \"%1\"").arg(value));
}

} // namespace

SmtpSettings readSmtpSettings(const ProfileFile& settingsFile)
{
    const ProfileDocument file = settingsFile.snapshot();
    // The keys of the Options page keep the defaults that it shows.
    const EditorOptions shown = readEditorOptions(file);
    SmtpSettings settings;
    settings.host = shown.hostAddress;
    settings.from = shown.emailFrom;
    settings.subject = shown.emailSubject;
    settings.port = portOf(readOption(file, "MailPort"));
    settings.security = securityOf(readOption(file, "MailSecurity"));
    settings.user = readOption(file, "MailUser");
    // Compares user with security, so both must be filled in by now.
    requireEncryptionForUser(settings);
    return settings;
}

void requireEncryptionForUser(const SmtpSettings& settings)
{
    if (!settings.user.isEmpty() && settings.security == SmtpSecurity::None)
        throw UserError(QStringLiteral("Authentication needs MailSecurity=starttls or tls"));
}

} // namespace quillery
