#include "Application.h"
#include "Main.h"

int main(int argc, char** argv)
{
    // The editor takes no command line: Qt sees the program's name only.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    (void)argc;
    quillery::Application app(qtArgc, qtArgv,
                              quillery::ApplicationInfo{QStringLiteral("Quillery Editor"),
                                                        QStringLiteral("2.1.0.11"),
                                                        QStringLiteral("Harnock Inc.")});
    // Ties the window to its entry in the applications menu (quilledit.desktop),
    // so that the desktop shows the entry's name and icon for it.
    QGuiApplication::setDesktopFileName(QStringLiteral("quilledit"));
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
