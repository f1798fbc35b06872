#include "Application.h"
#include "DesignedFonts.h"
#include "ViewerInfo.h"
#include "unit1.h"

int main(int argc, char** argv)
{
    // The viewer takes no command line: Qt sees the program's name only.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    (void)argc;
    quillery::Application app(qtArgc, qtArgv, quillery::viewerInfo());
    QGuiApplication::setDesktopFileName(QStringLiteral("quillview"));
    quillery::installDesignedFonts();
    // The main window creates and shows the chooser, then makes the comment
    // window, hidden.
    TForm1 Form1;
    // Boxes shown while no window of the program is active carry its icon too.
    QApplication::setWindowIcon(Form1.windowIcon());
    Form1.show();
    return app.exec();
}
