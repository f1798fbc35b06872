#include "AppendFile.h"

#include "FileErrors.h"
#include "FileIdentity.h"
#include "FileLock.h"

#include <cerrno>
#include <utility>

namespace quillery {

namespace {

std::function<void()>& interleaving()
{
    static std::function<void()> step;
    return step;
}

// The open file, locked, and still the one that `path` names; nothing when
// the path was given to another file before the lock was had.
std::optional<CheckedFile> openLocked(const QString& path)
{
    // "r+b" writes without creating the file.
    std::optional<CheckedFile> file(std::in_place, path, "r+b");
    if (const auto& step = interleaving())
        step();
    file->lock(FileLock::Exclusive);
    if (pathNamesOpenFile(path, file->stream()))
        return file;
    return std::nullopt;
}

} // namespace

AppendFile::AppendFile(const QString& path)
    : m_path(path)
{
    m_file = openLocked(path);
    if (!m_file)
        m_file = openLocked(path);
    if (!m_file)
        throwFileError(EWOULDBLOCK, path);
    m_file->seekToEnd();
}

AppendFile::~AppendFile() = default;

QByteArray AppendFile::content()
{
    m_file->seekToStart();
    QByteArray bytes = m_file->readRest();
    // Between reading and writing, a stream needs a move.
    m_file->seekToEnd();
    return bytes;
}

void AppendFile::write(QByteArrayView bytes)
{
    m_file->write(bytes);
}

void AppendFile::close()
{
    m_file->close();
}

ScopedAppendInterleaving::ScopedAppendInterleaving(std::function<void()> step)
    : m_previous(std::exchange(interleaving(), std::move(step)))
{
}

ScopedAppendInterleaving::~ScopedAppendInterleaving()
{
    interleaving() = std::move(m_previous);
}

} // namespace quillery
