#include "AppendFile.h"

#include "FileErrors.h"
#include "FileIdentity.h"
#include "FileLock.h"
#include "TextFile.h"

#include <cerrno>
#include <utility>

namespace quillery {

namespace {

std::function<void()>& interleaving()
{
    static std::function<void()> step;
    return step;
}

// The open file, locked, and still the one that `path` names; null when the
// path was given to another file before the lock was had.
std::FILE* openLocked(const QString& path)
{
    // "r+b" writes without creating the file.
    std::FILE* file = openFile(path, "r+b");
    if (file == nullptr)
        throwFileError(lastErrorOr(EIO), path);
    if (const auto& step = interleaving())
        step();
    if (!lockFile(file, FileLock::Exclusive)) {
        const int error = lastErrorOr(EWOULDBLOCK);
        std::fclose(file);
        throwFileError(error, path);
    }
    if (pathNamesOpenFile(path, file))
        return file;
    std::fclose(file);
    return nullptr;
}

} // namespace

AppendFile::AppendFile(const QString& path)
    : m_path(path)
{
    m_file = openLocked(path);
    if (m_file == nullptr)
        m_file = openLocked(path);
    if (m_file == nullptr)
        throwFileError(EWOULDBLOCK, path);
    errno = 0;
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        fail(lastErrorOr(EIO));
}

AppendFile::~AppendFile()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void AppendFile::fail(int errorNumber)
{
    std::fclose(m_file);
    m_file = nullptr;
    throwFileError(errorNumber, m_path);
}

QByteArray AppendFile::content()
{
    errno = 0;
    if (std::fseek(m_file, 0, SEEK_SET) != 0)
        fail(lastErrorOr(EIO));
    const QByteArray bytes = readRest(m_file, m_path);
    errno = 0;
    // Between reading and writing, a stream needs a seek.
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        fail(lastErrorOr(EIO));
    return bytes;
}

void AppendFile::write(QByteArrayView bytes)
{
    if (const int error = writeAll(m_file, bytes))
        fail(error);
}

void AppendFile::close()
{
    if (m_file == nullptr)
        return;
    if (const int error = flushAndClose(std::exchange(m_file, nullptr)))
        throwFileError(error, m_path);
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
