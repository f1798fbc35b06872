#pragma once

#include "MailMessage.h"
#include "MailStatus.h"
#include "PasswordStore.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quillery {

// What the window gives to one mail of the newest minutes, as its controls
// show it at the moment of the click.
struct MinutesMailRequest {
    // The folder to search, a folder part as it stands ("/srv/m/", or empty
    // for the process's current folder).
    QString folder;
    // The recipient lines in list order, saved or not, empty ones included.
    QStringList recipients;
};

// What the mail step asks of the window that runs it.
struct MailStepUi {
    // Each progress text of the send.
    MailStatusHandler status;
    // The password box; needed only where the settings name a user.
    PasswordPrompt askPassword;
};

// What one run of the editor keeps from one mail step to the next.
struct MailRunState {
    // The message of the last mail step, kept until the next one clears it.
    MailMessage message;
    // The passwords of the mail accounts: made by the first mail step that
    // signs in (the desktop's keyring), unless one was put here before.
    std::unique_ptr<PasswordStore> passwords;
};

} // namespace quillery
