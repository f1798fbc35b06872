#include "AtomicFileWriter.h"

#include "FileErrors.h"
#include "FileNames.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quillery {

namespace {

bool syncToDisk(std::FILE* file)
{
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return ::fsync(fileno(file)) == 0;
#endif
}

bool truncateTo(std::FILE* file, qint64 size)
{
#ifdef _WIN32
    return _chsize_s(_fileno(file), size) == 0;
#else
    return ::ftruncate(fileno(file), off_t(size)) == 0;
#endif
}

#ifdef _WIN32
bool moveFile(const QString& source, const QString& target, DWORD flags)
{
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(source.utf16()),
                    reinterpret_cast<const wchar_t*>(target.utf16()), flags | MOVEFILE_WRITE_THROUGH))
        return true;
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
        errno = EACCES;
        break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        errno = EEXIST;
        break;
    default:
        errno = EIO;
        break;
    }
    return false;
}
#endif

// Replaces `target` by `source` in one step.
bool replaceFile(const QString& source, const QString& target)
{
#ifdef _WIN32
    return moveFile(source, target, MOVEFILE_REPLACE_EXISTING);
#else
    return std::rename(encodeFileName(source).constData(), encodeFileName(target).constData()) == 0;
#endif
}

// Puts `source` at `target` unless a file is there (EEXIST then).
bool moveToNewName(const QString& source, const QString& target)
{
#ifdef _WIN32
    return moveFile(source, target, 0);
#else
    const QByteArray from = encodeFileName(source);
    const QByteArray to = encodeFileName(target);
    // A hard link is never made over an existing file; where the file system
    // has no hard links, a plain rename after a look serves.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.constData(), to.constData()) == 0;
#endif
}

// Writes `bytes` over `file` from its start, cuts it to their size and
// syncs it. Returns 0 or the error number of the failing step.
int overwrite(std::FILE* file, QByteArrayView bytes)
{
    errno = 0;
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return lastErrorOr(EIO);
    if (const int error = writeAll(file, bytes))
        return error;
    errno = 0;
    if (std::fflush(file) != 0 || !truncateTo(file, bytes.size()) || !syncToDisk(file))
        return lastErrorOr(EIO);
    return 0;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString& path)
    : m_path(path)
{
    const QFileInfo target(path);
    if (target.isDir())
        throwFileError(EISDIR, path);
    if (target.exists() && !target.isWritable())
        throwFileError(EACCES, path);
    for (int attempt = 0; m_file == nullptr; ++attempt) {
        m_temporaryPath = path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // "x": never take over a file that is already there.
        m_file = openFile(m_temporaryPath, "wbx");
        if (m_file == nullptr && (errno != EEXIST || attempt == 8)) {
            const int error = lastErrorOr(EIO);
            m_temporaryPath.clear();
            // The message speaks of the file the user asked for.
            throwFileError(error, path);
        }
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

void AtomicFileWriter::discard()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temporaryPath.isEmpty()) {
        QFile::remove(m_temporaryPath);
        m_temporaryPath.clear();
    }
}

void AtomicFileWriter::fail(int errorNumber)
{
    discard();
    throwFileError(errorNumber, m_path);
}

void AtomicFileWriter::write(QByteArrayView bytes)
{
    m_synced = false;
    if (const int error = writeAll(m_file, bytes))
        fail(error);
}

void AtomicFileWriter::sync()
{
    if (m_synced)
        return;
    errno = 0;
    // fflush() reports what the writes left unwritten, such as a full disk;
    // fsync() what the disk could not store.
    if (std::fflush(m_file) != 0 || !syncToDisk(m_file))
        fail(lastErrorOr(EIO));
    m_synced = true;
}

void AtomicFileWriter::commit()
{
    sync();
    std::FILE* file = std::exchange(m_file, nullptr);
    errno = 0;
    if (std::fclose(file) != 0)
        fail(lastErrorOr(EIO));
    if (QFile::exists(m_path))
        QFile::setPermissions(m_temporaryPath, QFile::permissions(m_path));
    errno = 0;
    if (!replaceFile(m_temporaryPath, m_path))
        fail(lastErrorOr(EIO));
    m_temporaryPath.clear();
}

void AtomicFileWriter::commitAsNew()
{
    sync();
    if (m_file != nullptr) {
        std::FILE* file = std::exchange(m_file, nullptr);
        errno = 0;
        if (std::fclose(file) != 0)
            fail(lastErrorOr(EIO));
    }
    errno = 0;
    if (!moveToNewName(m_temporaryPath, m_path)) {
        const int error = lastErrorOr(EIO);
        // An existing file leaves the temporary one for another name.
        if (error == EEXIST)
            throwFileError(error, m_path);
        fail(error);
    }
    m_temporaryPath.clear();
}

void rewriteInPlace(std::FILE* file, const QString& path, QByteArrayView previous,
                    QByteArrayView bytes)
{
    const int error = overwrite(file, bytes);
    if (error == 0)
        return;
    // Back to the old bytes: they fitted before, and the blocks they need are
    // still the file's own.
    (void)overwrite(file, previous);
    throwFileError(error, path);
}

void replaceFileContent(const QString& path, QByteArrayView bytes)
{
    std::optional<AtomicFileWriter> writer;
    try {
        writer.emplace(path);
    } catch (const FileError&) {
        // A folder that takes no new file may still hold a file that can be
        // written.
        if (!isRegularFile(path))
            throw;
        std::FILE* file = openFile(path, "r+b");
        if (file == nullptr)
            throw;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
        rewriteInPlace(file, path, readRest(file, path), bytes);
        if (const int error = flushAndClose(closer.release()))
            throwFileError(error, path);
        return;
    }
    writer->write(bytes);
    writer->commit();
}

} // namespace quillery
