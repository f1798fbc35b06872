#include "MinutesListing.h"

#include "DatePatterns.h"
#include "FileNames.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>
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

std::optional<QDate> minutesDay(const QString& name, QDate today)
{
    static constexpr qsizetype DigitsLength = 6;
    if (name.size() != DigitsLength + 4 ||
        !name.endsWith(QStringLiteral(".mnt"), Qt::CaseInsensitive))
        return std::nullopt;
    int digits[DigitsLength / 2] = {};
    for (qsizetype i = 0; i < DigitsLength; ++i) {
        const char16_t c = name[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits[i / 2] = digits[i / 2] * 10 + (c - u'0');
    }
    const int century = today.year() - today.year() % 100;
    int year = century + digits[2];
    if (year > today.year())
        year -= 100;
    const QDate day(year, digits[0], digits[1]);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

void sortNewestFirst(QStringList& names, QDate today)
{
    sortAsWindowsListing(names);
    std::vector<std::pair<QDate, QString>> listed;
    listed.reserve(size_t(names.size()));
    for (QString& name : names)
        listed.emplace_back(minutesDay(name, today).value_or(QDate()), std::move(name));
    // Newest day first; names that stand for no day last.
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
        if (a.first.isValid() != b.first.isValid())
            return a.first.isValid();
        return a.first > b.first;
    });
    names.clear();
    for (auto& entry : listed)
        names.append(std::move(entry.second));
}

bool minutesFileExists(const QString& path)
{
    const QFileInfo entry(path);
    return entry.exists() && !entry.isDir();
}

} // namespace quillery
