/*
 * Wraps a C stream so that a failing step becomes a FileError for the reported path. Reads, writes
 * and seeks clear errno, call the C library and hand lastErrorOr() to fail(), which throws and
 * leaves the stream open. m_file is null after close(), discard() or a move; close() and discard()
 * accept that, while the other steps need an open stream.
 */
#include "CheckedFile.h"

#include "FileErrors.h"

#include <cerrno>
#include <utility>

// Opening, moving in, cutting and syncing a file are each system's own
// (CheckedFile_posix.cpp, CheckedFile_windows.cpp).

namespace quillery {

int lastErrorOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

CheckedFile::CheckedFile(const QString& path, const char* mode, FileLock lock,
                         const QString& reportedPath)
    : m_reportedPath(reportedPath.isEmpty() ? path : reportedPath)
{
    m_file = openFile(path, mode);
    if (m_file == nullptr)
        throwFileError(lastErrorOr(EIO), m_reportedPath);
    // A constructor that throws leaves no object to close the file.
    try {
        this->lock(lock);
    } catch (const FileError&) {
        discard();
        throw;
    }
}

void CheckedFile::lock(FileLock lock)
{
    if (!lockFile(m_file, lock))
        fail(lastErrorOr(EWOULDBLOCK));
}

// The source keeps a null stream, so only one object closes the file.
CheckedFile::CheckedFile(CheckedFile&& other) noexcept
    : m_reportedPath(std::move(other.m_reportedPath))
    , m_file(std::exchange(other.m_file, nullptr))
{
}

CheckedFile& CheckedFile::operator=(CheckedFile&& other) noexcept
{
    if (this != &other) {
        // Errors in closing the file held so far are lost here; without the self-assignment check
        // this would close the very file being moved.
        discard();
        m_reportedPath = std::move(other.m_reportedPath);
        m_file = std::exchange(other.m_file, nullptr);
    }
    return *this;
}

CheckedFile::~CheckedFile()
{
    discard();
}

void CheckedFile::discard()
{
    if (m_file != nullptr)
        std::fclose(std::exchange(m_file, nullptr));
}

void CheckedFile::fail(int errorNumber)
{
    throwFileError(errorNumber, m_reportedPath);
}

void CheckedFile::write(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // An errno left by an earlier call would otherwise be reported as this write's error.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), m_file) != size_t(bytes.size()))
        fail(lastErrorOr(EIO));
}

QByteArray CheckedFile::readRest()
{
    QByteArray bytes;
    char buffer[65536];
    errno = 0;
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
        bytes.append(buffer, qsizetype(n));
    if (std::ferror(m_file))
        fail(lastErrorOr(EIO));
    return bytes;
}

qsizetype CheckedFile::read(char* buffer, qsizetype size)
{
    errno = 0;
    const size_t n = std::fread(buffer, 1, size_t(size), m_file);
    // A short count alone may only mean the end of the file; the stream's error flag tells a
    // failure apart.
    if (n < size_t(size) && std::ferror(m_file))
        fail(lastErrorOr(EIO));
    return qsizetype(n);
}

void CheckedFile::seekToStart()
{
    errno = 0;
    if (std::fseek(m_file, 0, SEEK_SET) != 0)
        fail(lastErrorOr(EIO));
}

void CheckedFile::seekToEnd()
{
    errno = 0;
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        fail(lastErrorOr(EIO));
}

void CheckedFile::close()
{
    if (m_file == nullptr)
        return;
    errno = 0;
    // The flush error wins over the close error: with ENOSPC from the flush and EIO from the
    // close, ENOSPC is reported. m_file is null before the throw, so the destructor does not close
    // it again.
    const int flushError = std::fflush(m_file) == 0 ? 0 : lastErrorOr(EIO);
    errno = 0;
    const int closeError = std::fclose(std::exchange(m_file, nullptr)) == 0 ? 0 : lastErrorOr(EIO);
    if (flushError != 0 || closeError != 0)
        throwFileError(flushError != 0 ? flushError : closeError, m_reportedPath);
}

} // namespace quillery
