/*
 * These helpers give a test its own folder and plain ways to fill, read and list it. Failures to
 * create, write or enter something throw, so that a broken setup stops the test, whereas an
 * unreadable file just reads as empty.
 */
#include "TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <stdexcept>

namespace quillery::test {

TempDir::TempDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    writeBytes(path, bytes);
    return path;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too, not only a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + path.toStdString());
}

QStringList filesUnder(const QString& folder)
{
    const QDir base(folder);
    QStringList names;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        names.append(base.relativeFilePath(entries.next()));
    // The iterator promises no order; sorting makes the list comparable with a fixed one.
    names.sort();
    return names;
}

ScopedCurrentFolder::ScopedCurrentFolder(const QString& path)
    : m_previous(QDir::currentPath())
{
    // When this throws, the destructor does not run, and the current folder is still the previous
    // one.
    if (!QDir::setCurrent(path))
        throw std::runtime_error("cannot enter test folder " + path.toStdString());
}

ScopedCurrentFolder::~ScopedCurrentFolder()
{
    QDir::setCurrent(m_previous);
}

} // namespace quillery::test
