#include "InstalledFiles.h"
#include "TestText.h"

#include <QDir>
#include <QLibrary>

#include <gtest/gtest.h>

using namespace quillery::test;

// The editor loads its mail module from beside itself at the first send: the
// install puts it there, and every library it needs is on the machine.
TEST(InstalledMailModule, LiesBesideTheEditorAndLoads)
{
    QLibrary module(QDir(installDir()).filePath(QStringLiteral("quilledit-mail.so")));
    ASSERT_TRUE(module.load()) << text(module.errorString());
    EXPECT_NE(module.resolve("quilleditMailModule"), nullptr);
}
