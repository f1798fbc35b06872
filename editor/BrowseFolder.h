#pragma once

#include <QString>

// The folder chooser of "...": a modal picker of the platform (through the
// dialog service) that shows the whole file system and confirms folders only.
// One chooser serves one click.
class TBrowseForFolderDialog {
public:
    // The text shown above the folders.
    QString Title;

    // Shows the picker and waits. True when the user picked a folder and
    // confirmed it, false for Cancel or closing; Folder() then stays as it
    // was.
    [[nodiscard]] bool Execute();

    // The full path of the folder picked by the last successful Execute(),
    // with the platform's separators and without a trailing one, except for
    // the root ("/"). Empty before.
    [[nodiscard]] const QString& Folder() const { return m_folder; }

private:
    QString m_folder;
};
