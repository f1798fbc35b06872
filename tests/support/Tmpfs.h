#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quillery::test {

// A small tmpfs mounted on a fresh folder for one test, to provoke a full
// disk or a read-only file system (root ignores file permissions, so these
// are the only ways to refuse it a write). Mounting needs root; tests skip
// when isMounted() is false.
class Tmpfs {
public:
    // `options` as for mount -o, such as "size=16k" or "ro".
    explicit Tmpfs(const QString& options);
    ~Tmpfs();

    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    [[nodiscard]] bool isMounted() const { return m_mounted; }
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString file(const QString& name) const { return m_dir.filePath(name); }

    // Mounts the file system again with other options ("remount,ro").
    [[nodiscard]] bool remount(const QString& options);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace quillery::test
