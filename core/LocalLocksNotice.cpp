#include "LocalLocksNotice.h"

#include "AtomicFileWriter.h"
#include "FolderLocks.h"
#include "UserConfigFolder.h"
#include "UserError.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace quillery {

namespace {

// One line for each folder the user asked not to be told about again: the
// file system type, a tab, then the folder with its links resolved, in
// UTF-8. A folder whose name holds a line break cannot be kept in it, and the
// notice for it comes at every start.
const QString SilencedName = QStringLiteral("LocalLockFolders.txt");

QString silencedPath()
{
    return QDir(userConfigFolder()).filePath(SilencedName);
}

QByteArray silencedLine(const QString& type, const QString& canonicalFolder)
{
    return type.toUtf8() + '\t' + canonicalFolder.toUtf8();
}

// The user's lines; none while the file is missing or cannot be read, as
// before the first tick.
QByteArrayList silencedLines()
{
    QFile file(silencedPath());
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList lines = file.readAll().split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// The folder as the user reads it: without a trailing separator, unless it is
// the root.
QString shownFolder(const QString& folder)
{
    QString shown = QDir::toNativeSeparators(folder);
    while (shown.size() > 1 && shown.endsWith(QDir::separator()))
        shown.chop(1);
    return shown;
}

} // namespace

LocalLocksNotice::LocalLocksNotice(QString folder, QString canonicalFolder, QString type)
    : m_folder(std::move(folder))
    , m_canonicalFolder(std::move(canonicalFolder))
    , m_type(std::move(type))
{
}

std::optional<LocalLocksNotice> LocalLocksNotice::forFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    const FolderLocks locks = folderLocksOf(canonical);
    if (locks.reach != LockReach::ThisComputer ||
        silencedLines().contains(silencedLine(locks.type, canonical)))
        return std::nullopt;
    return LocalLocksNotice(shownFolder(folder), canonical, locks.type);
}

QString LocalLocksNotice::text() const
{
    return QStringLiteral("The folder %1 is on %2, whose file locks other computers do not see. "
                          "Minutes saved while a reader on another computer adds a comment can "
                          "lose that comment. See \"A folder shared between machines\" in the "
                          "README.")
        .arg(m_folder, m_type);
}

QString LocalLocksNotice::checkBoxText()
{
    return QStringLiteral("Do not show this again for this folder");
}

void LocalLocksNotice::silence() const
{
    QByteArrayList lines = silencedLines();
    lines.removeAll(QByteArray());
    lines.append(silencedLine(m_type, m_canonicalFolder));
    const QString path = silencedPath();
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        AtomicFileWriter writer(path);
        writer.write(lines.join('\n') + '\n');
        writer.commit();
    } catch (const UserError&) {
        // The file is the program's own, not one the user chose: name it.
        throw UserError(
            QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace quillery
