#include "MinutesListing.h"

#include "DatePatterns.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace quillery {

QStringList listMinutesFiles(const QString& folder)
{
    // Every kind of entry counts, so the filter admits them all; the name
    // pattern alone decides, without regard to case. QDirIterator does not
    // sort: the names come in the order the file system lists them.
    QDirIterator entries(folder, {QStringLiteral("*.mnt")},
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList names;
    while (entries.hasNext()) {
        entries.next();
        names.append(entries.fileName());
    }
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
