#include "AppendFile.h"

#include "FileErrors.h"
#include "FileIdentity.h"
#include "FileLock.h"
#include "TextFile.h"

#include <cerrno>

namespace quillery {

namespace {

std::function<void()>& interleaving()
{
    static std::function<void()> step;
    return step;
}

int errnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

// The open file, locked, and still the one that `path` names; null when the
// path was given to another file before the lock was had.
std::FILE* openLocked(const QString& path)
{
    // "r+b" writes without creating the file.
    std::FILE* file = openFile(path, "r+b");
    if (file == nullptr)
        throwFileError(errnoOr(EIO), path);
    if (const auto& step = interleaving())
        step();
    if (!lockFile(file, FileLock::Exclusive)) {
        const int error = errnoOr(EWOULDBLOCK);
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
        fail(errnoOr(EIO));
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

void AppendFile::write(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), m_file) != size_t(bytes.size()))
        fail(errnoOr(EIO));
}

void AppendFile::close()
{
    if (m_file == nullptr)
        return;
    std::FILE* file = m_file;
    m_file = nullptr;
    errno = 0;
    const bool flushed = std::fflush(file) == 0;
    const int flushError = errnoOr(EIO);
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed)
        throwFileError(flushError, m_path);
    if (!closed)
        throwFileError(errnoOr(EIO), m_path);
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
