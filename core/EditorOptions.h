#pragma once

#include "ProfileFile.h"

#include <QString>
#include <QStringList>

#include <array>

namespace quillery {

// The options of the editor as its Options page shows them, kept in the
// [Options] and [Emails] sections of the settings file.
struct EditorOptions {
    QString company;
    std::array<QString, 6> customCaptions;
    QString goalSales;
    QString goalProd;
    bool autoEmail = true;
    QString hostAddress;
    QString emailFrom;
    QString emailSubject;
    QStringList recipients;
};

inline constexpr auto OptionsSection = "Options";
inline constexpr auto EmailsSection = "Emails";

// The publisher's contact address: the default mail server and sender.
inline constexpr auto PublisherAddress = "minutes@harnock.example";
// The product's web page.
inline constexpr auto ProductWebPage = "https://quillery.harnock.example/";

inline constexpr auto DefaultCompany = "Harnock";

// The settings file of the program at `programPath`: the program's path with
// its three-letter extension replaced by "INI" (C:\Tools\quilledit.exe gives
// C:\Tools\quilledit.INI), or followed by ".INI" when the program's name has
// no such extension (/opt/quillery/quilledit gives /opt/quillery/quilledit.INI).
[[nodiscard]] QString settingsFilePath(const QString& programPath);

// Reads every option, each absent one taking its default, from one reading
// of the file. The automatic e-mail is off only when AutoEmail holds exactly
// "false". The recipients are the values of the keys that [Emails] holds:
// numeric keys in ascending numeric order first, then the other keys in file
// order. Never throws.
[[nodiscard]] EditorOptions readEditorOptions(const ProfileFile& file);
// The same from a document read before.
[[nodiscard]] EditorOptions readEditorOptions(const ProfileDocument& file);

// The folder into which minutes files are written, `programFolder` when
// SaveDir is absent; as it stands, no separator added or checked.
[[nodiscard]] QString readSaveDir(const ProfileFile& file, const QString& programFolder);
// The same from a document read before.
[[nodiscard]] QString readSaveDir(const ProfileDocument& file, const QString& programFolder);

// Stores SaveDir at once, `folder` as it stands. Throws UserError "Unable to
// write to <path>" when the file cannot be written.
void writeSaveDir(ProfileFile& file, const QString& folder);

// The company name, "Harnock" when absent.
[[nodiscard]] QString readCompany(const ProfileFile& file);

// Writes every option in the order of the Options page, then replaces
// [Emails] by the recipients under the keys "0" to "n-1" (no section for an
// empty list), in one writing of the file: the file ends as these keys
// written one by one would leave it. SaveDir is never written here. All or
// nothing: when the file cannot be written, throws UserError "Unable to
// write to <path>" and the file keeps every byte it had, none of the keys
// written.
void writeEditorOptions(ProfileFile& file, const EditorOptions& options);
// The same keys written into a document read before.
void writeEditorOptions(ProfileDocument& file, const EditorOptions& options);

} // namespace quillery
