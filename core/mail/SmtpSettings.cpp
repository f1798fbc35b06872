/*
 * Throws when a user name is given but the connection would stay unencrypted; an empty user passes
 * with every setting.
 */
#include "SmtpSettings.h"

#include "UserError.h"

namespace quillery {

void requireEncryptionForUser(SmtpSecurity security, const QString& user)
{
    if (!user.isEmpty() && security == SmtpSecurity::None)
        throw UserError(QStringLiteral("Authentication needs MailSecurity=starttls or tls"));
}

} // namespace quillery
