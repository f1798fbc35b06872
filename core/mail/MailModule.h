#pragma once

#include "MinutesMail.h"
#include "SmtpSettings.h"

#include <QString>

namespace quillery {

// The editor's mail step with the code beneath it that talks to the server:
// the SMTP client with TLS and sign-in, and the desktop's keyring, whose
// password store stays with the window's run. It and the network and keyring
// libraries that it needs are a module of their own (quilledit-mail beside
// the program), which the editor loads at its first send: a run without
// mail never loads them. The module is built with the program and loaded
// only by it, so C++ types cross between them as they are.
class MailModule {
public:
    // The mail step of "Quit/Save" (sendNewestMinutes, NewestMinutesMail.h),
    // run by the module's code. Throws what that throws.
    virtual void mailNewestMinutes(const SmtpSettings& settings, const MinutesMailRequest& request,
                                   MailRunState& run, const MailStepUi& ui) = 0;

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
