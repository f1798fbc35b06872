#include "AtomicFileWriter.h"

#include "FileErrors.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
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

// Replaces `target` by `source` in one step.
bool replaceFile(const QString& source, const QString& target)
{
#ifdef _WIN32
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(source.utf16()),
                    reinterpret_cast<const wchar_t*>(target.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
#else
    return std::rename(QFile::encodeName(source).constData(),
                       QFile::encodeName(target).constData()) == 0;
#endif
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
    if (const int error = writeAll(m_file, bytes))
        fail(error);
}

void AtomicFileWriter::commit()
{
    errno = 0;
    if (std::fflush(m_file) != 0 || !syncToDisk(m_file))
        fail(lastErrorOr(EIO));
    std::FILE* file = std::exchange(m_file, nullptr);
    if (std::fclose(file) != 0)
        fail(lastErrorOr(EIO));
    if (QFile::exists(m_path))
        QFile::setPermissions(m_temporaryPath, QFile::permissions(m_path));
    errno = 0;
    if (!replaceFile(m_temporaryPath, m_path))
        fail(lastErrorOr(EIO));
    m_temporaryPath.clear();
}

} // namespace quillery
