#include "MinutesListing.h"

#include "DatePatterns.h"
#include "FileNames.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

// Reading a folder is each system's own (MinutesListing_posix.cpp,
// MinutesListing_windows.cpp).

namespace quillery {

namespace {

// NTFS orders the names of a folder by their UTF-16 units, each taken as its
// capital letter ("a" and "A" alike, both before "_").
int compareByCapitals(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = QChar::toUpper(a[i].unicode());
        const char16_t y = QChar::toUpper(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

struct ListedName {
    QString shown;
    QString name;
};

} // namespace

void sortAsWindowsListing(QStringList& names)
{
    std::vector<ListedName> listed;
    listed.reserve(size_t(names.size()));
    for (QString& name : names)
        listed.push_back({displayFileName(name), std::move(name)});
    std::sort(listed.begin(), listed.end(), [](const ListedName& a, const ListedName& b) {
        if (const int byCapitals = compareByCapitals(a.shown, b.shown); byCapitals != 0)
            return byCapitals < 0;
        // The same name in two cases, on a file system that tells them
        // apart, or in two encodings that read alike.
        if (const int shown = a.shown.compare(b.shown); shown != 0)
            return shown < 0;
        return a.name < b.name;
    });
    names.clear();
    for (ListedName& entry : listed)
        names.append(std::move(entry.name));
}

QStringList chooserList(const QString& folder)
{
    QStringList list = listMinutesFiles(folder);
    sortAsWindowsListing(list);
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
