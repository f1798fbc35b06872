/*
 * Works out where an install puts its files, parses the menu entries and catalogue descriptions
 * found there, and runs outside tools on them. The program table supplies the names and ids from
 * which the path helpers build file names, and tests pass those paths to the two readers. An
 * unreadable file comes back as an empty map or as no value, so the caller decides how to fail.
 * The functions share no changing state and can be called in any order.
 */
#include "InstalledFiles.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace quillery::test {

namespace {

constexpr int ToolTimeoutMs = 120000;

} // namespace

QString installDir()
{
    return QStringLiteral(QUILLERY_INSTALL_DIR);
}

const QList<InstalledProgram>& installedPrograms()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const QList<InstalledProgram> programs = {
        {QStringLiteral("quilledit"), QStringLiteral("Quillery Editor"),
         QStringLiteral("example.harnock.quillery.editor"),
         QStringLiteral(QUILLERY_EDITOR_VERSION)},
        {QStringLiteral("quillview"), QStringLiteral("Quillery Viewer"),
         QStringLiteral("example.harnock.quillery.viewer"),
         QStringLiteral(QUILLERY_VIEWER_VERSION)},
    };
    return programs;
}

QString metainfoPath(const QString& prefix, const InstalledProgram& program)
{
    return prefix + QStringLiteral("/share/metainfo/") + program.catalogueId +
           QStringLiteral(".metainfo.xml");
}

QString manualPagePath(const QString& prefix, const InstalledProgram& program)
{
    return prefix + QStringLiteral("/share/man/man1/") + program.name + QStringLiteral(".1");
}

QMap<QString, QString> readDesktopEntry(const QString& path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    // Keys count only while this is true; each group header sets it afresh, so keys of other
    // groups are dropped.
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // The first equals sign splits the line, so a value may hold more of them.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0 || line.startsWith(QLatin1Char('#')))
            continue;
        QString value;
        const QString raw = line.mid(equals + 1);
        // One pass from left to right, so an escaped backslash cannot start a second escape: \\s
        // gives \s, not a backslash and a space. A lone backslash at the end is kept.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw.at(i) == QLatin1Char('\\') && i + 1 < raw.size()) {
                const QChar next = raw.at(++i);
                value += next == QLatin1Char('s')   ? QStringLiteral(" ")
                         : next == QLatin1Char('n') ? QStringLiteral("\n")
                         : next == QLatin1Char('t') ? QStringLiteral("\t")
                                                    : QString(next);
            } else {
                value += raw.at(i);
            }
        }
        // A repeated key keeps its last value.
        keys.insert(line.left(equals).trimmed(), value);
    }
    return keys;
}

std::optional<Metainfo> readMetainfo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Metainfo metainfo;
    QXmlStreamReader xml(&file);
    // Only the component's own elements count: <name> also names a
    // developer in newer files.
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const auto name = xml.name();
        if (depth == 2 && name == QLatin1String("id")) {
            metainfo.id = xml.readElementText().trimmed();
            // readElementText() has already consumed the end tag, so the loop never sees it.
            // Without this step the next sibling would count as depth 3 and be missed.
            --depth;
        } else if (depth == 2 && name == QLatin1String("name")) {
            metainfo.name = xml.readElementText().trimmed();
            --depth;
        } else if (depth == 2 && name == QLatin1String("launchable")) {
            metainfo.launchable = xml.readElementText().trimmed();
            --depth;
        } else if (depth == 3 && name == QLatin1String("release")) {
            // Depth 3 is component, releases, release. The end tag is left for the loop to count.
            metainfo.releases.append(xml.attributes().value(QLatin1String("version")).toString());
        }
    }
    // atEnd() is also true after a parse error, so values read before the error are discarded
    // here.
    if (xml.hasError())
        return std::nullopt;
    return metainfo;
}

ToolRun runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment, const QString& folder)
{
    ToolRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // False also when the program cannot start or crashes; exitCode is meaningful only when this
    // is true.
    run.finished =
        process.waitForFinished(ToolTimeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished)
        process.kill();
    process.waitForFinished();
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

bool toolInstalled(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace quillery::test
