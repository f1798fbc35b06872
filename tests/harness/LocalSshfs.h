#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace quillery::test {

// A folder shared as another computer would share it, through sshfs: a
// private OpenSSH server on 127.0.0.1 at a free port, with a host key and a
// client key of its own, serves the folder served(), and Debian's sshfs
// mounts it at mountPoint(). The locks taken through the mount stay on this
// computer, as sshfs keeps them. Everything lives from construction to
// destruction, which unmounts the folder (fusermount -u) and stops the
// server, each within a bounded time. Nothing of the system's ssh set-up is
// read or changed; only the privilege separation folder /run/sshd, which
// sshd started as root needs, is made when it is missing.
class LocalSshfs {
public:
    // Why this machine cannot have one (a program missing, no usable
    // /dev/fuse); nothing when it can. Tests skip with the reason.
    [[nodiscard]] static std::optional<QString> whyUnavailable();

    // Starts the server and mounts `folder`/served at `folder`/mounted; see
    // isMounted() and error().
    explicit LocalSshfs(const QString& folder);
    ~LocalSshfs();

    LocalSshfs(const LocalSshfs&) = delete;
    LocalSshfs& operator=(const LocalSshfs&) = delete;

    [[nodiscard]] bool isMounted() const { return m_mounted; }
    // What went wrong, with the programs' output.
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] const QString& served() const { return m_served; }
    [[nodiscard]] const QString& mountPoint() const { return m_mountPoint; }

private:
    bool makeKeys();
    bool startServer();
    bool mount();
    void unmount();
    void stopServer();

    // The keys and the server's configuration, in a folder whose path has
    // no blank, which ssh's option lines would split at.
    QTemporaryDir m_keys;
    QString m_served;
    QString m_mountPoint;
    quint16 m_port = 0;
    QProcess m_server;
    bool m_mounted = false;
    QString m_error;
};

} // namespace quillery::test
