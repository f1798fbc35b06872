#pragma once

#include <QString>

namespace quillery {

// The program's folder in the user's own configuration folder
// (~/.config/<publisher>/<program title> on Linux), where it keeps what one
// user chose for themself, apart from the settings beside the program that
// every user shares. Tests use a temporary folder through
// ScopedUserConfigFolder.
[[nodiscard]] QString userConfigFolder();

// Replaces the user's configuration folder for the lifetime of the object.
class ScopedUserConfigFolder {
public:
    explicit ScopedUserConfigFolder(QString folder);
    ~ScopedUserConfigFolder();

    ScopedUserConfigFolder(const ScopedUserConfigFolder&) = delete;
    ScopedUserConfigFolder& operator=(const ScopedUserConfigFolder&) = delete;

private:
    QString m_previous;
};

} // namespace quillery
