#include "MinutesFile.h"

#include "AtomicFileWriter.h"
#include "CheckedFile.h"
#include "FileErrors.h"
#include "FileLock.h"
#include "LinkedFilePath.h"
#include "MinutesBackup.h"
#include "MinutesEncoding.h"
#include "PathLimits.h"
#include "TextEncoding.h"
#include "UserError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <optional>

namespace quillery {

namespace {

// The minutes' text in UTF-8, written to the file as its pieces come: they
// are gathered a buffer's worth at a time and each buffer encoded at once.
class StreamedMinutes {
public:
    explicit StreamedMinutes(AtomicFileWriter& writer)
        : m_writer(writer)
    {
        m_buffer.reserve(BufferSize);
    }

    void put(QStringView text)
    {
        m_buffer += text;
        if (m_buffer.size() >= BufferSize)
            finish();
    }

    void finish()
    {
        m_writer.write(encodeText(m_buffer, TextEncoding::Utf8));
        m_buffer.clear();
    }

private:
    // In characters. Each write to a new file has a cost of its own in the
    // system; a few large ones keep a long meeting's save quick.
    static constexpr qsizetype BufferSize = qsizetype(128) * 1024;

    AtomicFileWriter& m_writer;
    QString m_buffer;
};

QString wholeText(const QString& minutes)
{
    return minutes;
}

QString wholeText(const MinutesContent& minutes)
{
    return formatMinutesText(minutes);
}

void writeMinutes(AtomicFileWriter& writer, const QString& minutes)
{
    writer.write(encodeText(minutes, TextEncoding::Utf8));
}

void writeMinutes(AtomicFileWriter& writer, const MinutesContent& minutes)
{
    StreamedMinutes out(writer);
    formatMinutesInPieces(minutes, [&out](QStringView piece) { out.put(piece); });
    out.finish();
}

template <typename Minutes> QByteArray wholeFile(const NewMinutesFile& file, const Minutes& minutes)
{
    if (file.bytes)
        return *file.bytes;
    return encodeText(wholeText(minutes), TextEncoding::Utf8) + file.tail;
}

template <typename Minutes>
void writeNewFile(AtomicFileWriter& writer, const NewMinutesFile& file, const Minutes& minutes)
{
    if (file.bytes) {
        writer.write(*file.bytes);
        return;
    }
    writeMinutes(writer, minutes);
    writer.write(file.tail);
}

template <typename Minutes> MinutesSaveResult save(const QString& linkPath, const Minutes& minutes)
{
    if (isPathTooLong(linkPath))
        throw UserError(QStringLiteral("Invalid filename"));
    // A day's file reached through a link is replaced where it lies, with
    // its lock and its backup there; the link stays.
    const QString path = linkedFilePath(linkPath);
    if (QFileInfo(path).isDir())
        throwFileError(EISDIR, path);

    // The old file of the day, open for writing too and locked against the
    // viewer until the new one has taken its place, so that a comment cannot
    // be appended to it in between and lost.
    std::optional<CheckedFile> old;
    NewMinutesFile file;
    if (QFileInfo::exists(path)) {
        old.emplace(path, "r+b", FileLock::Exclusive);
        file = newMinutesFile(readDaysFile(*old), [&minutes] { return wholeText(minutes); });
    }
    // The old file's bytes, for the few saves that keep or restore them.
    auto previous = [&] {
        old->seekToStart();
        return old->readRest();
    };

    std::optional<AtomicFileWriter> writer;
    try {
        writer.emplace(path);
    } catch (const FileError&) {
        // A folder that takes no new file: the day's file is rewritten in
        // place, under its lock, and is back as it was if that fails.
        if (!old || file.keepOld)
            throw;
        rewriteInPlace(*old, previous(), wholeFile(file, minutes));
        return {};
    }
    writeNewFile(*writer, file, minutes);
    writer->sync();
    // The old file is kept beside only once the new one is safely on the
    // disk, and taken away again if the new one cannot take its place: after
    // a failure the folder holds what it held before.
    MinutesSaveResult result;
    if (old && file.keepOld) {
        result.backup = keepBackup(path, previous());
        result.commentsNotCarried = file.commentsUnknown;
    }
    // Where the system replaces no file that is open, the lock ends a moment
    // early.
    if (!replacesOpenFiles())
        old.reset();
    try {
        writer->commit();
    } catch (const UserError&) {
        if (!result.backup.isEmpty())
            QFile::remove(result.backup);
        throw;
    }
    return result;
}

} // namespace

MinutesSaveResult saveMinutes(const QString& path, const QString& minutes)
{
    return save(path, minutes);
}

MinutesSaveResult saveMinutes(const QString& path, const MinutesContent& minutes)
{
    return save(path, minutes);
}

} // namespace quillery
