#include "MinutesListing.h"

#include "FileNames.h"

#include <dirent.h>

namespace quillery {

QStringList listMinutesFiles(const QString& folder)
{
    QStringList names;
    // The directory read as the system lists it, not through Qt, which skips
    // a name that is not valid UTF-8 (one copied from a Windows share).
    DIR* dir =
        ::opendir(encodeFileName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (name.size() >= 4 &&
            QByteArrayView(name).last(4).compare(".mnt", Qt::CaseInsensitive) == 0)
            names.append(fileNameFromBytes(name));
    }
    ::closedir(dir);
    return names;
}

} // namespace quillery
