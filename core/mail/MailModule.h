#pragma once

#include "MailMessage.h"
#include "PasswordStore.h"
#include "SmtpSettings.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillery {

// The mail code that talks to the server: the SMTP client with TLS and
// sign-in, and the desktop's keyring. It and the network and keyring
// libraries that it needs are a module of their own (quilledit-mail beside
// the program), which the editor loads at its first send: a run without
// mail never loads them. The module is built with the program and loaded
// only by it, so C++ types cross between them as they are.
class MailModule {
public:
    using StatusHandler = std::function<void(const QString&)>;

    // Delivers `message` through `server` as SmtpClient::send does, without
    // signing in, reporting its progress texts to `status`. Throws what that
    // throws.
    virtual void send(const SmtpSettings& server, const MailMessage& message,
                      const StatusHandler& status) = 0;
    // The same, signed in as `user` as sendSignedIn (MailSignIn.h) does, with
    // the password that `passwords` keeps or that `ask` asks for. Throws what
    // that throws.
    virtual void sendSignedIn(const SmtpSettings& server, const MailMessage& message,
                              const QString& user, PasswordStore& passwords,
                              const PasswordPrompt& ask, const StatusHandler& status) = 0;

    // A new store of passwords in the desktop's keyring
    // (KeyringPasswordStore).
    [[nodiscard]] virtual std::unique_ptr<PasswordStore> newKeyringPasswords() = 0;

protected:
    ~MailModule() = default;
};

// The name of the function that the module exports, of type
// MailModuleEntry: it returns the module's one MailModule, which lives as
// long as the program.
inline constexpr char MailModuleEntryName[] = "quilleditMailModule";
using MailModuleEntry = MailModule* (*)();

// The file of the module beside the program: quilledit-mail.so, or
// quilledit-mail.dll on Windows.
[[nodiscard]] QString mailModulePath();

// The mail module: the one that a ScopedMailModule puts in place, or else
// the one at mailModulePath(), loaded by the first call and kept loaded for
// the rest of the run. Throws UserError "The mail could not be sent: Cannot
// load library <path>: the file is missing" when there is no file at the
// path, and "The mail could not be sent: " followed by the loader's reason
// when the file is not the module; a later call tries again.
[[nodiscard]] MailModule& mailModule();

// Loads the module at `path` for the rest of the run. Throws as mailModule().
[[nodiscard]] MailModule& loadMailModule(const QString& path);

// For its lifetime, mailModule() returns `module`: tests run the mail code
// linked into them.
class ScopedMailModule {
public:
    explicit ScopedMailModule(MailModule& module);
    ~ScopedMailModule();
    ScopedMailModule(const ScopedMailModule&) = delete;
    ScopedMailModule& operator=(const ScopedMailModule&) = delete;

private:
    MailModule* m_previous;
};

} // namespace quillery
