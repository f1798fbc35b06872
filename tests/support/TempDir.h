#pragma once

#include <QByteArray>
#include <QString>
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

} // namespace quillery::test
