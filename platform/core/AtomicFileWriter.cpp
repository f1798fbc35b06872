#include "AtomicFileWriter.h"

#include "CheckedFile.h"
#include "FileErrors.h"
#include "LinkedFilePath.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

// Putting the new file in place is each system's own
// (AtomicFileWriter_posix.cpp, AtomicFileWriter_windows.cpp).

namespace quillery {

namespace {

// Writes `bytes` over `file` from its start, cuts it to their size and
// syncs it.
void overwrite(CheckedFile& file, QByteArrayView bytes)
{
    file.seekToStart();
    file.write(bytes);
    file.truncate(bytes.size());
    file.sync();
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
    for (int attempt = 0; !m_file; ++attempt) {
        m_temporaryPath =
            path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                 QLatin1Char('0'));
        try {
            // "x": never take over a file that is already there. The message
            // speaks of the file the user asked for.
            m_file.emplace(m_temporaryPath, "wbx", FileLock::None, path);
        } catch (const FileError& error) {
            m_temporaryPath.clear();
            if (error.errorNumber() != EEXIST || attempt == 8)
                throw;
        }
    }
    // Writers hand over their bytes in large pieces: each goes to the system
    // as it is, not copied through the stream's small buffer first.
    std::setvbuf(m_file->stream(), nullptr, _IONBF, 0);
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

void AtomicFileWriter::discard()
{
    m_file.reset();
    if (!m_temporaryPath.isEmpty()) {
        QFile::remove(m_temporaryPath);
        m_temporaryPath.clear();
    }
}

template <typename Step> void AtomicFileWriter::guarded(Step step)
{
    try {
        step();
    } catch (const FileError&) {
        discard();
        throw;
    }
}

void AtomicFileWriter::write(QByteArrayView bytes)
{
    m_synced = false;
    guarded([&] { m_file->write(bytes); });
}

void AtomicFileWriter::sync()
{
    if (m_synced)
        return;
    guarded([&] { m_file->sync(); });
    m_synced = true;
}

void AtomicFileWriter::closeFile()
{
    sync();
    if (m_file)
        guarded([&] {
            m_file->close();
            m_file.reset();
        });
}

void AtomicFileWriter::commit()
{
    closeFile();
    if (QFile::exists(m_path))
        QFile::setPermissions(m_temporaryPath, QFile::permissions(m_path));
    errno = 0;
    if (!replaceFile(m_temporaryPath, m_path)) {
        const int error = lastErrorOr(EIO);
        discard();
        throwFileError(error, m_path);
    }
    m_temporaryPath.clear();
}

void AtomicFileWriter::commitAsNew()
{
    closeFile();
    errno = 0;
    if (!moveToNewName(m_temporaryPath, m_path)) {
        const int error = lastErrorOr(EIO);
        // An existing file leaves the temporary one for another name.
        if (error != EEXIST)
            discard();
        throwFileError(error, m_path);
    }
    m_temporaryPath.clear();
}

void rewriteInPlace(CheckedFile& file, QByteArrayView previous, QByteArrayView bytes)
{
    try {
        overwrite(file, bytes);
    } catch (const FileError&) {
        // Back to the old bytes: they fitted before, and the blocks they
        // need are still the file's own.
        try {
            overwrite(file, previous);
        } catch (const FileError&) {
        }
        throw;
    }
}

void replaceFileContent(const QString& linkPath, QByteArrayView bytes)
{
    // A file shared through links gets the change where it lies.
    const QString path = linkedFilePath(linkPath);
    std::optional<AtomicFileWriter> writer;
    try {
        writer.emplace(path);
    } catch (const FileError&) {
        // A folder that takes no new file may still hold a file that can be
        // written.
        if (!isRegularFile(path))
            throw;
        CheckedFile file(path, "r+b");
        rewriteInPlace(file, file.readRest(), bytes);
        file.close();
        return;
    }
    writer->write(bytes);
    writer->commit();
}

} // namespace quillery
