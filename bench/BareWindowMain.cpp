// The baseline of bench_editor_window: a bare Qt window of the controls in
// the spec file named on the command line, in a process of its own as the
// editor is, shown until it is killed.
#include "BareWindow.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    const QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const quillery::bench::WindowSpec spec =
        quillery::bench::readWindowSpec(QString::fromLocal8Bit(argv[1]));
    if (spec.controls.empty())
        return 2;
    const std::unique_ptr<QWidget> window = quillery::bench::buildBareWindow(spec);
    window->setWindowTitle(QStringLiteral("Bare"));
    window->show();
    return QApplication::exec();
}
