#include "MinutesListing.h"

#include "DatePatterns.h"
#include "FileNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#ifndef _WIN32
#include <dirent.h>
#endif

namespace quillery {

QStringList listMinutesFiles(const QString& folder)
{
    QStringList names;
#ifdef _WIN32
    // Every kind of entry counts, so the filter admits them all; the name
    // pattern alone decides, without regard to case. QDirIterator does not
    // sort: the names come in the order the file system lists them.
    QDirIterator entries(folder, {QStringLiteral("*.mnt")},
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        names.append(entries.fileName());
    }
#else
    // The directory read as the system lists it, not through Qt, which skips
    // a name that is not valid UTF-8 (one copied from a Windows share).
    DIR* dir = ::opendir(encodeFileName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (name.size() >= 4 && QByteArrayView(name).last(4).compare(".mnt", Qt::CaseInsensitive) == 0)
            names.append(fileNameFromBytes(name));
    }
    ::closedir(dir);
#endif
    return names;
}

QStringList chooserList(const QString& folder)
{
    QStringList list = listMinutesFiles(folder);
    list.prepend(TodayItem);
    return list;
}

QString minutesPathFor(const QString& folder, QDate date)
{
    return folder + formatMmddyy(date) + QStringLiteral(".mnt");
}

bool minutesFileExists(const QString& path)
{
    const QFileInfo entry(path);
    return entry.exists() && !entry.isDir();
}

} // namespace quillery
