#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quillery::test {

// A fresh folder for one test, removed with the object.
class TempDir {
public:
    TempDir();

    // The folder's path without a trailing separator.
    [[nodiscard]] QString path() const { return m_dir.path(); }
    // The path of `name` inside the folder.
    [[nodiscard]] QString file(const QString& name) const { return m_dir.filePath(name); }

    // Writes `bytes` to `name` inside the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
};

// The whole content of a file; empty when it cannot be read.
[[nodiscard]] QByteArray readBytes(const QString& path);

// Writes `bytes` to `path`, replacing what was there.
void writeBytes(const QString& path, const QByteArray& bytes);

// Every file below `folder` (hidden ones too, in sub-folders too), named
// from `folder` on ("minutes/031202.mnt"), sorted.
[[nodiscard]] QStringList filesUnder(const QString& folder);

// Makes `path` the process's current folder for the lifetime of the object,
// as for a program started from a terminal in that folder.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const QString& path);
    ~ScopedCurrentFolder();

    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    QString m_previous;
};

} // namespace quillery::test
