#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

// The tests of the libraries without widgets run under a plain
// QCoreApplication, as those libraries would in a program without a screen;
// the regional settings are en_US whatever the machine's are.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillery Tests"));
    QCoreApplication::setOrganizationName(QStringLiteral("Harnock Inc."));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return RUN_ALL_TESTS();
}
