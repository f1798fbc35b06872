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
    // The window takes its icon once it is drawn, and the program then takes
    // the same one for its boxes.
    Form1.show();
    return app.exec();
}
