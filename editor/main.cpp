#include "Application.h"
#include "DesignedFonts.h"
#include "EditorInfo.h"
#include "Main.h"

int main(int argc, char** argv)
{
    // The editor takes no command line: Qt sees the program's name only.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    (void)argc;
    quillery::Application app(qtArgc, qtArgv, quillery::editorInfo());
    // Ties the window to its entry in the applications menu (quilledit.desktop),
    // so that the desktop shows the entry's name and icon for it.
    QGuiApplication::setDesktopFileName(QStringLiteral("quilledit"));
    quillery::installDesignedFonts();
    TForm1 Form1;
    Form1.show();
    // Boxes shown while no window of the program is active carry its icon too.
    // Set once the window is made: a window made while the program has an
    // icon is first given that one and then its own, the same pictures
    // converted and sent to the X server twice.
    QApplication::setWindowIcon(Form1.windowIcon());
    return app.exec();
}
