#pragma once

#include "ProfileFile.h"
#include "SmtpSettings.h"

#include <QString>

namespace quillery {

// How the editor reaches the mail server beyond HostAddress: optional keys
// of [Options] that the Options page does not show, so they are set in the
// file by hand. Without them the mail goes out as always: port 25, plain
// text, no authentication.
struct MailServerSettings {
    quint16 port = SmtpSettings::DefaultPort;
    SmtpSecurity security = SmtpSecurity::None;
    // The account to sign in as; empty for none.
    QString user;
};

// Reads MailPort (a port number, default 25), MailSecurity ("none", the
// default, "starttls" or "tls", in any letter case) and MailUser (default
// empty). A key that is absent or empty takes its default. Throws UserError,
// before anything is sent: "Invalid MailPort value "<value>"" for anything
// but a number from 1 to 65535; "Unknown MailSecurity value "<value>"";
// "Authentication needs MailSecurity=starttls or tls" for a user without
// encryption.
[[nodiscard]] MailServerSettings readMailServerSettings(const ProfileFile& file);

} // namespace quillery
