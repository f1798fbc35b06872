#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// What the install step puts beside the programs and under share/, as the
// packaging tests read it back.
namespace quillery::test {

// The folder that `cmake --install` filled for the tests: the ready folder.
[[nodiscard]] QString installDir();

struct InstalledProgram {
    QString name;        // "quilledit"
    QString title;       // "Quillery Editor"
    QString catalogueId; // the software catalogue's id
    QString version;     // the file version set in CMake
};

// The editor, then the viewer.
[[nodiscard]] const QList<InstalledProgram>& installedPrograms();

// Where an install into `prefix` puts the program's catalogue description
// and its manual page.
[[nodiscard]] QString metainfoPath(const QString& prefix, const InstalledProgram& program);
[[nodiscard]] QString manualPagePath(const QString& prefix, const InstalledProgram& program);

// The keys of the [Desktop Entry] group of a desktop entry, their string
// values unescaped; empty when the file cannot be read.
[[nodiscard]] QMap<QString, QString> readDesktopEntry(const QString& path);

// The parts of an AppStream metainfo file that the tests check.
struct Metainfo {
    QString id;
    QString name;
    QString launchable;   // the desktop entry's file name
    QStringList releases; // the versions of its <release> elements
};

// The metainfo file at `path`; nothing when it is missing or not well-formed.
[[nodiscard]] std::optional<Metainfo> readMetainfo(const QString& path);

struct ToolRun {
    bool finished = false; // started and ended within the time allowed
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` with `arguments` to its end (at most two minutes).
[[nodiscard]] ToolRun
runTool(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        const QString& folder = {});

// Whether `program` is on the PATH.
[[nodiscard]] bool toolInstalled(const QString& program);

} // namespace quillery::test
