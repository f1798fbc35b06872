#include "BrowseFolder.h"

#include "DialogService.h"

#include <QDir>

bool TBrowseForFolderDialog::Execute()
{
    const std::optional<QString> chosen = quillery::dialogs().chooseFolder(Title);
    if (!chosen || chosen->isEmpty())
        return false;
    // cleanPath drops a trailing separator but keeps the root's.
    m_folder = QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(*chosen)));
    return true;
}
