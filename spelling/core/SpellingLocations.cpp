/*
 * Works out where dictionaries are searched for and where the user's files live. Each of the two
 * has an override in a function-local static, which is consulted first on every call. The scoped
 * classes exchange that value and restore the earlier one on destruction, so nested scopes must
 * end in reverse order.
 */
#include "SpellingLocations.h"

#include "ProgramLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace quillery {

namespace {

QString& configFolderOverride()
{
    static QString folder;
    return folder;
}

// Optional, because an empty list is an override too: it means that no folder is searched, while
// nullopt means the default folders.
std::optional<QStringList>& dictionaryFoldersOverride()
{
    static std::optional<QStringList> folders;
    return folders;
}

// Debian's hunspell dictionaries.
const QString SystemDictionaryFolder = QStringLiteral("/usr/share/hunspell");

} // namespace

QString spellingConfigFolder()
{
    const QString& folder = configFolderOverride();
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

ScopedSpellingConfigFolder::ScopedSpellingConfigFolder(QString folder)
    : m_previous(std::exchange(configFolderOverride(), std::move(folder)))
{
}

ScopedSpellingConfigFolder::~ScopedSpellingConfigFolder()
{
    configFolderOverride() = std::move(m_previous);
}

QStringList dictionaryFolders()
{
    if (const auto& folders = dictionaryFoldersOverride())
        return *folders;
    return {programFolder(), SystemDictionaryFolder};
}

ScopedDictionaryFolders::ScopedDictionaryFolders(QStringList folders)
    : m_previous(std::exchange(dictionaryFoldersOverride(), std::move(folders)))
{
}

ScopedDictionaryFolders::~ScopedDictionaryFolders()
{
    dictionaryFoldersOverride() = std::move(m_previous);
}

std::optional<DictionaryFiles> findDictionary(const QStringList& folders, const QString& language)
{
    for (const QString& folder : folders) {
        // QDir takes an empty path as the current directory, which must not be searched by
        // accident.
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        DictionaryFiles files{dir.filePath(language + QStringLiteral(".aff")),
                              dir.filePath(language + QStringLiteral(".dic"))};
        // Both files must come from the same folder; one that holds only the .aff file is passed
        // over.
        if (QFileInfo(files.affixes).isFile() && QFileInfo(files.words).isFile())
            return files;
    }
    return std::nullopt;
}

} // namespace quillery
