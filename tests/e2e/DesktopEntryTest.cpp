// The applications menu entries that the install step writes: they must start
// the installed programs in their own folder, show their icons and pass the
// desktop's own checks.

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>

namespace {

const QString InstallDir = QStringLiteral(QUILLERY_INSTALL_DIR);

struct Program {
    const char* name;
    const char* title;
};

const Program Programs[] = {{"quilledit", "Quillery Editor"}, {"quillview", "Quillery Viewer"}};

std::string text(const QString& value)
{
    return value.toStdString();
}

// The keys of the [Desktop Entry] group, their string values unescaped.
QMap<QString, QString> readEntry(const QString& path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0)
            continue;
        QString value;
        const QString raw = line.mid(equals + 1);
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
        keys.insert(line.left(equals).trimmed(), value);
    }
    return keys;
}

// The program of an Exec value that holds one quoted argument and nothing
// else; empty for any other form.
QString quotedProgram(const QString& exec)
{
    if (exec.size() < 2 || !exec.startsWith(QLatin1Char('"')) || !exec.endsWith(QLatin1Char('"')))
        return {};
    QString program;
    for (qsizetype i = 1; i < exec.size() - 1; ++i) {
        QChar c = exec.at(i);
        if (c == QLatin1Char('\\') && i + 1 < exec.size() - 1)
            c = exec.at(++i);
        else if (c == QLatin1Char('%') && i + 1 < exec.size() - 1 &&
                 exec.at(i + 1) == QLatin1Char('%'))
            ++i;
        program += c;
    }
    return program;
}

// desktop-file-validate's complaints about `paths`, or nothing.
std::string validatorComplaints(const QStringList& paths)
{
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(QStringLiteral("desktop-file-validate"), paths);
    if (!validator.waitForFinished(30000))
        return "desktop-file-validate did not finish";
    const QByteArray output = validator.readAll();
    if (validator.exitCode() != 0 || !output.trimmed().isEmpty())
        return output.toStdString();
    return {};
}

bool validatorInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty();
}

} // namespace

TEST(DesktopEntries, TheReadyFolderHoldsAnEntryThatStartsEachProgramInItsFolder)
{
    QStringList entries;
    for (const Program& program : Programs) {
        const QString name = QString::fromLatin1(program.name);
        const QString installed = QDir(InstallDir).filePath(name);
        const QString entryPath = installed + QStringLiteral(".desktop");
        ASSERT_TRUE(QFileInfo(installed).isExecutable())
            << "no installed " << program.name << " in " << text(InstallDir)
            << "; run cmake --install <build folder> before the tests";
        ASSERT_TRUE(QFileInfo::exists(entryPath)) << "no entry " << text(entryPath);
        entries.append(entryPath);

        const QMap<QString, QString> entry = readEntry(entryPath);
        EXPECT_EQ(text(entry.value(QStringLiteral("Type"))), "Application") << program.name;
        EXPECT_EQ(text(entry.value(QStringLiteral("Name"))), program.title);
        EXPECT_EQ(text(quotedProgram(entry.value(QStringLiteral("Exec")))), text(installed))
            << "Exec=" << text(entry.value(QStringLiteral("Exec")));
        EXPECT_EQ(text(entry.value(QStringLiteral("TryExec"))), text(installed));
        EXPECT_EQ(QDir(entry.value(QStringLiteral("Path"))), QDir(InstallDir))
            << program.name << " starts in " << text(entry.value(QStringLiteral("Path")));

        const QString icon = entry.value(QStringLiteral("Icon"));
        EXPECT_TRUE(QFileInfo(icon).isAbsolute()) << "Icon=" << text(icon);
        const QImage picture(icon);
        EXPECT_FALSE(picture.isNull()) << "the icon " << text(icon) << " cannot be read";
        EXPECT_EQ(picture.width(), picture.height()) << text(icon);
    }
    if (!validatorInstalled())
        GTEST_SKIP() << "desktop-file-validate (Debian package desktop-file-utils) is not "
                        "installed; the entries were checked by this test alone";
    EXPECT_EQ(validatorComplaints(entries), "");
}

// A prefix such as /usr/local puts the entries and the icons where the
// desktop looks for them. Installed into a staging folder (DESTDIR), as a
// package build does, so that nothing outside the test's folder is touched.
TEST(DesktopEntries, ANormalPrefixAlsoFillsTheApplicationsMenu)
{
    const quillery::test::TempDir stage;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), stage.path());
    install.setProcessEnvironment(environment);
    install.start(QStringLiteral(QUILLERY_CMAKE),
                  {QStringLiteral("--install"), QStringLiteral(QUILLERY_BUILD_DIR),
                   QStringLiteral("--prefix"), QStringLiteral("/usr/local")});
    ASSERT_TRUE(install.waitForFinished(120000)) << "cmake --install did not finish";
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString share = stage.path() + QStringLiteral("/usr/local/share/");
    QStringList entries;
    for (const Program& program : Programs) {
        const QString name = QString::fromLatin1(program.name);
        const QString entryPath =
            share + QStringLiteral("applications/") + name + QStringLiteral(".desktop");
        entries.append(entryPath);
        const QMap<QString, QString> entry = readEntry(entryPath);
        ASSERT_FALSE(entry.isEmpty()) << "no entry " << text(entryPath);
        EXPECT_EQ(text(quotedProgram(entry.value(QStringLiteral("Exec")))),
                  "/usr/local/" + std::string(program.name));
        EXPECT_EQ(text(entry.value(QStringLiteral("Path"))), "/usr/local");
        EXPECT_EQ(text(entry.value(QStringLiteral("Icon"))), program.name)
            << "the icon comes from the icon theme";
        for (const int size : {48, 256}) {
            const QString icon = share + QStringLiteral("icons/hicolor/%1x%1/apps/").arg(size) +
                                 name + QStringLiteral(".png");
            EXPECT_EQ(QImage(icon).size(), QSize(size, size)) << text(icon);
        }
        EXPECT_TRUE(QFileInfo(stage.path() + QStringLiteral("/usr/local/") + name).isExecutable());
    }
    if (!validatorInstalled())
        GTEST_SKIP()
            << "desktop-file-validate (Debian package desktop-file-utils) is not installed";
    EXPECT_EQ(validatorComplaints(entries), "");
}
