#include "PathForms.h"

#include <gtest/gtest.h>

using namespace quillery;

// On Linux, what a SaveDir copied from Windows looks like names nothing here,
// while every Unix form stays its own: absolute, relative, and the forms that
// only resemble Windows ones.
TEST(PathForms, OnLinuxOnlyDriveLettersAndLeadingBackslashesAreForeign)
{
#ifdef _WIN32
    GTEST_SKIP() << "every form is Windows' own there";
#endif
    enum class Form { Foreign, Relative, Absolute };
    const struct {
        const char* path;
        Form form;
    } cases[] = {
        {"C:\\Minutes\\", Form::Foreign},
        {"c:/minutes/", Form::Foreign},
        {"D:Notes", Form::Foreign},
        {"Z:", Form::Foreign},
        {"\\\\server\\share\\", Form::Foreign},
        {"\\Minutes\\", Form::Foreign},
        {"/srv/minutes/", Form::Absolute},
        {"//server/share/", Form::Absolute},
        {"/srv/C:/", Form::Absolute},
        {"minutes/", Form::Relative},
        {"minutes", Form::Relative},
        {"", Form::Relative},
        {"1:/minutes/", Form::Relative},
        {"CD:/minutes/", Form::Relative},
        {"minutes\\", Form::Relative},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(isForeignPath(path), c.form == Form::Foreign) << c.path;
        EXPECT_EQ(isRelativePath(path), c.form == Form::Relative) << c.path;
    }
}
