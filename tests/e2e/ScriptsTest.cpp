// The set-up scripts of the README: scripts/setup.sh, which installs the
// Debian packages (with --runtime only what a reader's machine needs), and
// scripts/run-editor.sh, which builds the programs and starts the editor;
// and the scripts of the checks, scripts/test.sh and scripts/fuzz.sh.
// Each runs against stand-ins for the system's tools on its PATH, so that
// nothing is installed or built.

#include "InstalledFiles.h"
#include "TempDir.h"
#include "TestText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using quillery::test::runTool;
using quillery::test::TempDir;
using quillery::test::text;
using quillery::test::ToolRun;

const QString SourceDir = QStringLiteral(QUILLERY_SOURCE_DIR);

// A folder of stand-in tools that is the whole PATH of a script under test.
// Each stand-in writes its name and arguments as one line to the log.
class FakeTools {
public:
    FakeTools() { QDir(m_dir.path()).mkpath(QStringLiteral("bin")); }

    // A stand-in `name` that logs its call, then runs `script` (sh).
    void fake(const QString& name, const QByteArray& script = {})
    {
        const QString path = bin() + QLatin1Char('/') + name;
        quillery::test::writeBytes(path, "#!/bin/sh\necho \"" + name.toUtf8() + " $*\" >> '" +
                                             log().toUtf8() + "'\n" + script + "\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup);
    }

    // The system's own `name`, found on the test's PATH.
    void real(const QString& name)
    {
        const QString path = QStandardPaths::findExecutable(name);
        ASSERT_FALSE(path.isEmpty()) << "no " << text(name) << " on the PATH";
        ASSERT_TRUE(QFile::link(path, bin() + QLatin1Char('/') + name));
    }

    [[nodiscard]] QString bin() const { return m_dir.path() + QStringLiteral("/bin"); }
    [[nodiscard]] QString log() const { return m_dir.path() + QStringLiteral("/calls.log"); }

    // The logged calls, one a line.
    [[nodiscard]] QStringList calls() const
    {
        return QString::fromUtf8(quillery::test::readBytes(log()))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // An environment with nothing but this PATH and `extra`.
    [[nodiscard]] QProcessEnvironment
    environment(const QList<std::pair<QString, QString>>& extra = {}) const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), bin());
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        for (const auto& [name, value] : extra)
            environment.insert(name, value);
        return environment;
    }

private:
    TempDir m_dir;
};

// Runs scripts/setup.sh with `arguments` as a user with the id `uid` on a
// machine where no package is installed yet and apt-get only logs its calls.
ToolRun runSetup(FakeTools& tools, const QByteArray& uid, const QStringList& arguments)
{
    tools.fake(QStringLiteral("id"), "echo " + uid);
    tools.fake(QStringLiteral("dpkg-query"), "exit 1");
    tools.fake(QStringLiteral("apt-get"));
    tools.real(QStringLiteral("grep"));
    tools.real(QStringLiteral("dirname"));
    return runTool(QStringLiteral("/bin/bash"),
                   QStringList{SourceDir + QStringLiteral("/scripts/setup.sh")} + arguments,
                   tools.environment());
}

// The packages of the logged "apt-get install" call.
QStringList installedPackages(const FakeTools& tools)
{
    for (const QString& call : tools.calls()) {
        QStringList words = call.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() > 1 && words.at(0) == QLatin1String("apt-get") &&
            words.at(1) == QLatin1String("install")) {
            words.erase(
                std::remove_if(words.begin(), words.end(),
                               [](const QString& w) { return w.startsWith(QLatin1Char('-')); }),
                words.end());
            return words.mid(2);
        }
    }
    return {};
}

// The installed packages that `packages` pull in, themselves included, by
// the Depends and Pre-Depends of the system's package database. Every
// alternative of a dependency counts.
QSet<QString> withDependencies(const QStringList& packages)
{
    QSet<QString> seen;
    QStringList queue = packages;
    const QRegularExpression name(QStringLiteral("^\\s*([a-z0-9][a-z0-9+.-]*)"));
    while (!queue.isEmpty()) {
        const QString package = queue.takeFirst();
        if (seen.contains(package))
            continue;
        seen.insert(package);
        const ToolRun query = runTool(
            QStringLiteral("dpkg-query"),
            {QStringLiteral("-W"), QStringLiteral("-f=${Depends}, ${Pre-Depends}"), package});
        if (query.exitCode != 0)
            continue; // a virtual package, or one that is not installed
        for (const QString& alternatives : QString::fromUtf8(query.out).split(QLatin1Char(','))) {
            for (const QString& alternative : alternatives.split(QLatin1Char('|'))) {
                const QRegularExpressionMatch match = name.match(alternative);
                if (match.hasMatch())
                    queue.append(match.captured(1));
            }
        }
    }
    return seen;
}

// The packages that own `paths` ("dpkg -S", patterns allowed), each path
// with its owner; a path no package owns is missing.
QMap<QString, QString> owners(const QStringList& paths)
{
    QMap<QString, QString> owner;
    const ToolRun search =
        runTool(QStringLiteral("dpkg"), QStringList{QStringLiteral("-S")} + paths);
    for (const QString& line : QString::fromUtf8(search.out).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon < 0)
            continue;
        QString package = line.left(colon);
        package = package.left(package.indexOf(QLatin1Char(':'))); // no architecture
        for (const QString& path : line.mid(colon + 2).split(QStringLiteral(", ")))
            owner.insert(path.trimmed(), package.split(QLatin1Char(',')).first().trimmed());
    }
    return owner;
}

// The shared libraries that the dynamic loader finds for `program`, by their
// real paths.
QStringList sharedLibraries(const QString& program)
{
    QStringList libraries;
    const ToolRun ldd = runTool(QStringLiteral("ldd"), {program});
    const QRegularExpression resolved(QStringLiteral("=>\\s+(/\\S+)"));
    for (const QString& line : QString::fromUtf8(ldd.out).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = resolved.match(line);
        if (match.hasMatch())
            libraries.append(QFileInfo(match.captured(1)).canonicalFilePath());
    }
    return libraries;
}

// The path under which the package database knows `path`: Debian 12 lists
// some libraries under /lib, others under /usr/lib, and /lib is a link.
QString knownPath(const QString& path, const QMap<QString, QString>& owner)
{
    if (owner.contains(path))
        return path;
    if (path.startsWith(QLatin1String("/usr/")) && owner.contains(path.mid(4)))
        return path.mid(4);
    return path;
}

} // namespace

// A reader's machine gets the run-time libraries alone: every library and
// plug-in that the installed programs load comes with the packages of
// `setup.sh --runtime`, and none of them is a package to build with.
TEST(SetupScript, TheRuntimeSetHoldsWhatTheInstalledProgramsLoad)
{
    FakeTools tools;
    const ToolRun setup = runSetup(tools, "0", {QStringLiteral("--runtime")});
    ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString();
    const QStringList runtime = installedPackages(tools);
    ASSERT_FALSE(runtime.isEmpty()) << text(tools.calls().join(QLatin1Char('\n')));
    for (const QString& package : runtime) {
        EXPECT_FALSE(package.endsWith(QLatin1String("-dev"))) << text(package);
        EXPECT_FALSE(QStringList({QStringLiteral("cmake"), QStringLiteral("g++"),
                                  QStringLiteral("ninja-build"), QStringLiteral("googletest")})
                         .contains(package))
            << text(package);
    }

    if (!quillery::test::toolInstalled(QStringLiteral("dpkg")) ||
        !quillery::test::toolInstalled(QStringLiteral("ldd")))
        GTEST_SKIP() << "no Debian package database here to check the set against";
    QStringList needed;
    for (const auto& program : quillery::test::installedPrograms()) {
        const QString path = QDir(quillery::test::installDir()).filePath(program.name);
        ASSERT_TRUE(QFileInfo(path).isExecutable()) << "no installed " << text(path);
        needed += sharedLibraries(path);
    }
    ASSERT_FALSE(needed.isEmpty());
    // What the programs load by name at run time: Qt's X11 platform plug-in
    // (a Wayland session runs them through XWayland) and the spell checker's
    // dictionary.
    const QStringList loaded = {QStringLiteral("*/qt6/plugins/platforms/libqxcb.so"),
                                QStringLiteral("/usr/share/hunspell/en_US.dic")};
    needed.removeDuplicates();
    QStringList searched = needed;
    for (const QString& path : needed)
        if (path.startsWith(QLatin1String("/usr/")))
            searched.append(path.mid(4));
    const QMap<QString, QString> owner = owners(searched);
    const QSet<QString> installed = withDependencies(runtime);
    for (const QString& path : needed) {
        // A sanitizer build's own run-time, which no reader's build has.
        if (QFileInfo(path).fileName().contains(
                QRegularExpression(QStringLiteral("^lib(a|ub|l|t|hwa)san\\."))))
            continue;
        const QString known = knownPath(path, owner);
        if (!owner.contains(known)) {
            ADD_FAILURE() << text(path) << " belongs to no package";
            continue;
        }
        EXPECT_TRUE(installed.contains(owner.value(known)))
            << text(path) << " comes with " << text(owner.value(known))
            << ", which setup.sh --runtime does not install";
    }
    for (const QString& pattern : loaded) {
        const QMap<QString, QString> found = owners({pattern});
        ASSERT_FALSE(found.isEmpty()) << "no package holds " << text(pattern);
        EXPECT_TRUE(installed.contains(found.first()))
            << text(pattern) << " comes with " << text(found.first())
            << ", which setup.sh --runtime does not install";
    }
}

// CI runs as root; a user without sudo is told how to run the script as root
// instead, and nothing is installed.
TEST(SetupScript, WithoutRootAndSudoItTellsHowToRunItAsRoot)
{
    const struct {
        QStringList arguments;
        const char* command;
    } cases[] = {
        {{}, "su -c 'bash scripts/setup.sh'"},
        {{QStringLiteral("--runtime")}, "su -c 'bash scripts/setup.sh --runtime'"},
    };
    for (const auto& c : cases) {
        FakeTools tools;
        const ToolRun setup = runSetup(tools, "1000", c.arguments);
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(setup.finished);
        EXPECT_NE(setup.exitCode, 0);
        EXPECT_TRUE(setup.err.contains(c.command)) << setup.err.toStdString();
        for (const QString& call : tools.calls())
            EXPECT_FALSE(call.startsWith(QLatin1String("apt-get"))) << text(call);
    }
}

// Without a graphical session the editor could not open its window: the
// script says so before it builds anything. With one, it builds the programs
// alone, not the tests.
TEST(RunEditorScript, BuildsTheProgramsOnlyInAGraphicalSession)
{
    const struct {
        const char* variable;
        const char* value;
        bool builds;
    } cases[] = {
        {nullptr, nullptr, false},
        {"DISPLAY", ":5", true},
        {"WAYLAND_DISPLAY", "wayland-0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "no session");
        // A checkout of the script alone: whatever it builds or starts is a
        // stand-in.
        const TempDir checkout;
        ASSERT_TRUE(QDir(checkout.path()).mkpath(QStringLiteral("scripts")));
        ASSERT_TRUE(QFile::copy(SourceDir + QStringLiteral("/scripts/run-editor.sh"),
                                checkout.file(QStringLiteral("scripts/run-editor.sh"))));
        FakeTools tools;
        tools.fake(QStringLiteral("bash"));
        tools.fake(QStringLiteral("cmake"));
        tools.real(QStringLiteral("dirname"));
        QList<std::pair<QString, QString>> session;
        if (c.variable)
            session.append({QString::fromLatin1(c.variable), QString::fromLatin1(c.value)});

        const ToolRun run = runTool(QStringLiteral("/bin/bash"),
                                    {checkout.file(QStringLiteral("scripts/run-editor.sh"))},
                                    tools.environment(session), checkout.path());
        ASSERT_TRUE(run.finished);
        if (c.builds) {
            EXPECT_EQ(tools.calls(),
                      QStringList{QStringLiteral("bash scripts/build.sh --programs")});
        } else {
            EXPECT_NE(run.exitCode, 0);
            EXPECT_TRUE(run.err.contains("DISPLAY") && run.err.contains("WAYLAND_DISPLAY"))
                << run.err.toStdString();
            EXPECT_EQ(tools.calls(), QStringList{}) << "it went on without a session";
        }
    }
}

namespace {

// A checkout that holds the script `name` alone, for running it against
// stand-ins.
void copyScript(const TempDir& checkout, const QString& name)
{
    ASSERT_TRUE(QDir(checkout.path()).mkpath(QStringLiteral("scripts")));
    ASSERT_TRUE(QFile::copy(SourceDir + QStringLiteral("/scripts/") + name,
                            checkout.file(QStringLiteral("scripts/") + name)));
}

// The fuzz targets that fuzz/CMakeLists.txt builds, without "fuzz_".
QStringList builtFuzzTargets()
{
    const QString cmake = QString::fromUtf8(
        quillery::test::readBytes(SourceDir + QStringLiteral("/fuzz/CMakeLists.txt")));
    QStringList targets;
    const QRegularExpression added(QStringLiteral("^quillery_add_fuzzer\\(fuzz_(\\w+)"),
                                   QRegularExpression::MultilineOption);
    for (auto match = added.globalMatch(cmake); match.hasNext();)
        targets.append(match.next().captured(1));
    return targets;
}

} // namespace

// The README's test command builds and runs the test suite, and nothing
// else: the fuzz targets run apart. With "ci" it builds and tests with the
// CI preset, every warning an error.
TEST(TestScript, BuildsAndRunsTheTestsOfThePresetItIsGiven)
{
    const struct {
        QStringList arguments;
        QStringList calls;
    } cases[] = {
        {{},
         {QStringLiteral("bash scripts/build.sh"), QStringLiteral("nproc "),
          QStringLiteral("ctest --preset default --parallel 3")}},
        {{QStringLiteral("ci")},
         {QStringLiteral("bash scripts/setup.sh"), QStringLiteral("cmake --preset ci"),
          QStringLiteral("cmake --build --preset ci"), QStringLiteral("cmake --install build/ci"),
          QStringLiteral("nproc "), QStringLiteral("ctest --preset ci --parallel 3")}},
        {{QStringLiteral("fuzz")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text(c.arguments.join(QLatin1Char(' '))));
        const TempDir checkout;
        copyScript(checkout, QStringLiteral("test.sh"));
        FakeTools tools;
        tools.fake(QStringLiteral("bash"));
        tools.fake(QStringLiteral("cmake"));
        tools.fake(QStringLiteral("ctest"));
        tools.fake(QStringLiteral("nproc"), "echo 3");
        tools.real(QStringLiteral("dirname"));
        const ToolRun run =
            runTool(QStringLiteral("/bin/bash"),
                    QStringList{checkout.file(QStringLiteral("scripts/test.sh"))} + c.arguments,
                    tools.environment(), checkout.path());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.calls.isEmpty() ? 2 : 0) << run.err.toStdString();
        EXPECT_EQ(tools.calls(), c.calls);
    }
}

// CI runs every fuzz target that CMake builds, each on its seeds for a fixed
// number of inputs, so that a run is the same on any machine; by hand they
// run for a time, or for FUZZ_RUNS inputs, all of them or those named.
TEST(FuzzScript, RunsEveryTargetByCountInCiAndByTimeByHand)
{
    const QStringList targets = builtFuzzTargets();
    ASSERT_GE(targets.size(), 6);
    for (const QString& target : targets)
        EXPECT_TRUE(QFileInfo(SourceDir + QStringLiteral("/fuzz/corpus/") + target).isDir())
            << "no seeds for " << text(target);

    const struct {
        const char* name;
        QStringList arguments;
        QList<std::pair<QString, QString>> environment;
        QStringList run; // the targets expected to run
        QString limit;   // what each gets, "-runs=" for a count of its own
    } cases[] = {
        {"CI", {QStringLiteral("--ci")}, {}, targets, QStringLiteral("-runs=")},
        {"by hand", {}, {}, targets, QStringLiteral("-max_total_time=30")},
        {"by hand, for a count",
         {QStringLiteral("minutes_file")},
         {{QStringLiteral("FUZZ_RUNS"), QStringLiteral("7")}},
         {QStringLiteral("minutes_file")},
         QStringLiteral("-runs=7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir checkout;
        copyScript(checkout, QStringLiteral("fuzz.sh"));
        FakeTools tools;
        tools.fake(QStringLiteral("clang++"));
        tools.fake(QStringLiteral("cmake"));
        for (const char* tool : {"grep", "sed", "mkdir", "rm", "tail", "dirname"})
            tools.real(QString::fromLatin1(tool));
        // Each target a stand-in that logs its call and reports its inputs.
        ASSERT_TRUE(QDir(checkout.path()).mkpath(QStringLiteral("build/fuzz/fuzz")));
        for (const QString& target : targets) {
            const QString path = checkout.file(QStringLiteral("build/fuzz/fuzz/fuzz_") + target);
            quillery::test::writeBytes(path,
                                       "#!/bin/sh\necho \"fuzz_" + target.toUtf8() + " $*\" >> '" +
                                           tools.log().toUtf8() +
                                           "'\necho 'stat::number_of_executed_units: 1' >&2\n");
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        }
        const ToolRun run =
            runTool(QStringLiteral("/bin/bash"),
                    QStringList{checkout.file(QStringLiteral("scripts/fuzz.sh"))} + c.arguments,
                    tools.environment(c.environment), checkout.path());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();

        QStringList ran;
        for (const QString& call : tools.calls()) {
            if (!call.startsWith(QLatin1String("fuzz_")))
                continue;
            const QStringList words = call.split(QLatin1Char(' '));
            ran.append(words.first().mid(5));
            EXPECT_TRUE(words.contains(QStringLiteral("fuzz/corpus/") + ran.last())) << text(call);
            const bool limited = std::any_of(words.begin(), words.end(), [&](const QString& w) {
                return c.limit.endsWith(QLatin1Char('=')) ? w.startsWith(c.limit) : w == c.limit;
            });
            EXPECT_TRUE(limited) << text(call);
            EXPECT_TRUE(words.contains(QStringLiteral("-seed=1"))) << text(call);
        }
        ran.sort();
        QStringList expected = c.run;
        expected.sort();
        EXPECT_EQ(ran, expected);
        EXPECT_TRUE(
            run.out.contains("fuzz: " + QByteArray::number(c.run.size()) + " passed, 0 failed"))
            << run.out.toStdString();
    }

    // A target that is not there is refused before anything is built.
    const TempDir checkout;
    copyScript(checkout, QStringLiteral("fuzz.sh"));
    FakeTools tools;
    tools.fake(QStringLiteral("cmake"));
    tools.real(QStringLiteral("dirname"));
    const ToolRun run = runTool(QStringLiteral("/bin/bash"),
                                {checkout.file(QStringLiteral("scripts/fuzz.sh")),
                                 QStringLiteral("--ci"), QStringLiteral("no_such_target")},
                                tools.environment(), checkout.path());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(tools.calls(), QStringList{});
}
