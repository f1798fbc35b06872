#include "MinutesListing.h"

#include <QDir>
#include <QDirIterator>

namespace quillery {

QStringList listMinutesFiles(const QString& folder)
{
    QStringList names;
    // Every kind of entry counts, so the filter admits them all; the name
    // pattern alone decides, without regard to case. QDirIterator does not
    // sort: the names come in the order the file system lists them.
    QDirIterator entries(folder, {QStringLiteral("*.mnt")},
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        names.append(entries.fileName());
    }
    return names;
}

} // namespace quillery
