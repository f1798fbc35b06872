#include "Application.h"
#include "DesignedFonts.h"

#include <QLocale>

#include <gtest/gtest.h>

// Every test binary runs inside the product's application object, so that
// errors thrown by handlers reach the same handler as in the programs. The
// platform is offscreen unless the caller chose another, and the regional
// settings are en_US whatever the machine's are. The windows are drawn in the
// faces of their design, as in the programs.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    quillery::Application app(argc, argv,
                              quillery::ApplicationInfo{QStringLiteral("Quillery Tests"),
                                                        QStringLiteral("0.0"),
                                                        QStringLiteral("Harnock Inc.")});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    quillery::installDesignedFonts();
    return RUN_ALL_TESTS();
}
