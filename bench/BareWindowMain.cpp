// The baseline of bench_editor_window: a bare Qt window of the controls in
// the layout file named on the command line, in a process of its own as the
// editor is, shown until it is killed.
#include "BareWindow.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    const QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const quillery::bench::WindowLayout layout =
        quillery::bench::readWindowLayout(QString::fromLocal8Bit(argv[1]));
    if (layout.controls.empty())
        return 2;
    const std::unique_ptr<QWidget> window = quillery::bench::buildBareWindow(layout);
    window->setWindowTitle(QStringLiteral("Bare"));
    window->show();
    return QApplication::exec();
}
