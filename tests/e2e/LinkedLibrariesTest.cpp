// Which shared libraries each installed program brings into its process, as
// the system's dynamic loader resolves them.

#include "InstalledFiles.h"
#include "TestText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillery::test;

namespace {

// The names of the libraries that the loader maps for `file` and for what
// they need in turn, as ldd lists them; empty with the reason when ldd
// cannot tell.
struct Linked {
    QStringList names;
    QString failure;
};

Linked linkedLibraries(const QString& file)
{
    const ToolRun run = runTool(QStringLiteral("ldd"), {file});
    if (!run.finished || run.exitCode != 0)
        return {{},
                QStringLiteral("ldd failed on %1: %2").arg(file, QString::fromLocal8Bit(run.err))};
    Linked linked;
    static const QRegularExpression lineStart(QStringLiteral(R"(^\s*(\S+))"));
    for (const QString& line : QString::fromLocal8Bit(run.out).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = lineStart.match(line);
        if (match.hasMatch())
            linked.names.append(QFileInfo(match.captured(1)).fileName());
    }
    return linked;
}

bool hasLibrary(const QStringList& names, const QString& stem)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& name) { return name.startsWith(stem + u'.'); });
}

const QString PrintSupport = QStringLiteral("libQt6PrintSupport");

} // namespace

// The editor prints nothing: neither it nor the mail module that it loads
// at the first send bring in the printing library, which only the viewer
// needs.
TEST(LinkedLibraries, OnlyTheViewerLoadsThePrintingLibrary)
{
    if (!toolInstalled(QStringLiteral("ldd")))
        GTEST_SKIP() << "ldd is not installed";
    const QDir folder(installDir());

    const Linked viewer = linkedLibraries(folder.filePath(QStringLiteral("quillview")));
    ASSERT_TRUE(viewer.failure.isEmpty()) << text(viewer.failure);
    EXPECT_TRUE(hasLibrary(viewer.names, PrintSupport))
        << "the viewer prints, so its list shows the library: " << text(viewer.names.join(u' '));

    for (const QString& file : {QStringLiteral("quilledit"), QStringLiteral("quilledit-mail.so")}) {
        const Linked editor = linkedLibraries(folder.filePath(file));
        ASSERT_TRUE(editor.failure.isEmpty()) << text(editor.failure);
        ASSERT_TRUE(hasLibrary(editor.names, QStringLiteral("libQt6Core")))
            << text(file) << ": " << text(editor.names.join(u' '));
        EXPECT_FALSE(hasLibrary(editor.names, PrintSupport))
            << text(file) << ": " << text(editor.names.join(u' '));
    }
}
