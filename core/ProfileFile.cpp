#include "ProfileFile.h"

#include "AtomicFileWriter.h"
#include "CheckedFile.h"
#include "FileNames.h"
#include "TextFile.h"
#include "UserError.h"

#include <QByteArray>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace quillery {

namespace {

// The file's bytes, or nothing when it is absent or no ordinary file: a
// pipe or a device in its place would never end a read. Throws FileError
// when it cannot be read.
[[nodiscard]] std::optional<QByteArray> readFileBytes(const QString& path)
{
    if (!isRegularFile(path))
        return std::nullopt;
    CheckedFile file(path, "rb");
    return file.readRest();
}

[[nodiscard]] UserError writeError(const QString& path)
{
    return UserError(QStringLiteral("Unable to write to %1").arg(displayFileName(path)));
}

// A write rewrites the whole file, so a file that exists but cannot be read
// must stop the write instead of being replaced by the one new entry.
[[nodiscard]] std::optional<QByteArray> bytesForWriting(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    // A read-only settings file is the user's wish that it stays as it is;
    // a folder, pipe or device in its place is no settings file to replace.
    if (!isRegularFile(path) || !info.isWritable())
        throw writeError(path);
    try {
        if (std::optional<QByteArray> bytes = readFileBytes(path))
            return bytes;
    } catch (const UserError&) {
    }
    throw writeError(path);
}

} // namespace

ProfileFile::ProfileFile(QString path)
    : m_path(std::move(path))
{
}

ProfileDocument ProfileFile::snapshot() const
{
    std::optional<QByteArray> bytes;
    try {
        bytes = readFileBytes(m_path);
    } catch (const UserError&) {
        // Reading never fails: a file that cannot be read is as good as absent.
    }
    ProfileDocument document(std::move(bytes).value_or(QByteArray()), m_encoding);
    m_encoding = document.encoding();
    return document;
}

void ProfileFile::update(const std::function<void(ProfileDocument&)>& edit)
{
    ProfileDocument document(bytesForWriting(m_path).value_or(QByteArray()), m_encoding);
    m_encoding = document.encoding();
    edit(document);
    // A file that the changes left alone (an erasure of a section it does
    // not hold) is not rewritten at all.
    if (!document.isModified())
        return;
    try {
        replaceFileContent(m_path, document.toBytes());
    } catch (const UserError&) {
        throw writeError(m_path);
    }
    m_encoding = document.encoding();
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const
{
    return snapshot().readString(section, key, defaultValue);
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    update([&](ProfileDocument& document) { document.writeString(section, key, value); });
}

void ProfileFile::eraseSection(const QString& section)
{
    update([&](ProfileDocument& document) { document.eraseSection(section); });
}

QStringList ProfileFile::readSectionKeys(const QString& section) const
{
    return snapshot().readSectionKeys(section);
}

} // namespace quillery
