/*
 * Answers with the platform's configuration folder unless a scoped object has put a non-empty one
 * into the shared static.
 */
#include "UserConfigFolder.h"

#include <QStandardPaths>

#include <utility>

namespace quillery {

namespace {

QString& configFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString userConfigFolder()
{
    const QString& folder = configFolderOverride();
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

ScopedUserConfigFolder::ScopedUserConfigFolder(QString folder)
    : m_previous(std::exchange(configFolderOverride(), std::move(folder)))
{
}

ScopedUserConfigFolder::~ScopedUserConfigFolder()
{
    // Scopes must end in reverse order: with B opened inside A, ending B brings A back.
    configFolderOverride() = std::move(m_previous);
}

} // namespace quillery
