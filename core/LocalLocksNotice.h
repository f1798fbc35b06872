#pragma once

#include <QString>

#include <optional>

namespace quillery {

// The notice that a folder a program works on lies on a file system whose
// locks other computers do not see (LockReach::ThisComputer): the minutes
// keeper's save and a reader's comment on another computer do not keep each
// other out, and the comment can be lost. The programs show it once a start
// until the user ticks its check box. The tick is kept for the folder and its
// file system type in the user's own configuration folder
// (userConfigFolder()), not in the shared folder or its settings file, which
// other users share: each user decides for themself.
class LocalLocksNotice {
public:
    // The notice for `folder` (the path as the program names it, with or
    // without its trailing separator), or nothing when the folder's locks
    // reach the other computers, it lies on a local disk or does not exist,
    // or the user asked not to be told again for this folder on this type of
    // file system.
    [[nodiscard]] static std::optional<LocalLocksNotice> forFolder(const QString& folder);

    // The box's text: the folder, its file system type and where the README
    // tells more.
    [[nodiscard]] QString text() const;
    // The caption of the box's check box.
    [[nodiscard]] static QString checkBoxText();

    // Remembers the tick: forFolder() gives no notice for this folder on
    // this type of file system from now on. Throws UserError
    // "Unable to write to <path>" when the user's file cannot be written.
    void silence() const;

private:
    LocalLocksNotice(QString folder, QString canonicalFolder, QString type);

    QString m_folder;          // as the program names it, for the text
    QString m_canonicalFolder; // links resolved, for the user's file
    QString m_type;            // as the mount table names it
};

} // namespace quillery
