// Start-up of the editor's window, from creation to shown, against a bare Qt
// window holding the same controls without any of the editor's work.

#include "Application.h"
#include "BenchRatio.h"
#include "Main.h"
#include "ProgramLocation.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <vector>

namespace {

// Shows `window` and lets Qt deliver what showing it sends, until the
// platform reports it exposed.
void showAndSettle(QWidget& window)
{
    window.show();
    QCoreApplication::processEvents();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The kinds of control the editor's window holds, one entry per control of
// its design (the parts that composite controls make for themselves aside).
std::vector<std::function<QWidget*(QWidget*)>> g_controls;

template <class Control>
std::function<QWidget*(QWidget*)> factory()
{
    return [](QWidget* parent) -> QWidget* { return new Control(parent); };
}

void recordEditorControls()
{
    QTemporaryDir dir;
    const quillery::ScopedProgramPath program(dir.filePath(QStringLiteral("quilledit")));
    TForm1 form;
    for (QWidget* child : form.findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (qobject_cast<QLabel*>(child))
            g_controls.push_back(factory<QLabel>());
        else if (qobject_cast<QLineEdit*>(child))
            g_controls.push_back(factory<QLineEdit>());
        else if (qobject_cast<QPushButton*>(child))
            g_controls.push_back(factory<QPushButton>());
        else if (qobject_cast<QCheckBox*>(child))
            g_controls.push_back(factory<QCheckBox>());
        else if (qobject_cast<QGroupBox*>(child))
            g_controls.push_back(factory<QGroupBox>());
        else if (qobject_cast<QTabWidget*>(child))
            g_controls.push_back(factory<QTabWidget>());
        else if (qobject_cast<QTextEdit*>(child))
            g_controls.push_back(factory<QTextEdit>());
        else if (qobject_cast<QListWidget*>(child))
            g_controls.push_back(factory<QListWidget>());
        else if (qobject_cast<QStatusBar*>(child))
            g_controls.push_back(factory<QStatusBar>());
        else
            g_controls.push_back(factory<QWidget>());
    }
}

void BM_EditorStartup(benchmark::State& state)
{
    QTemporaryDir dir;
    const quillery::ScopedProgramPath program(dir.filePath(QStringLiteral("quilledit")));
    for (auto _ : state) {
        TForm1 form;
        showAndSettle(form);
    }
}

void BM_BareWindowStartup(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        window.setFixedSize(544, 457);
        int i = 0;
        for (const auto& make : g_controls) {
            QWidget* control = make(&window);
            control->setGeometry((i * 7) % 500, (i * 5) % 420, 60, 21);
            ++i;
        }
        showAndSettle(window);
    }
}

BENCHMARK(BM_EditorStartup)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareWindowStartup)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    quillery::Application app(qtArgc, argv,
                              quillery::ApplicationInfo{QStringLiteral("Quillery Editor"),
                                                        QStringLiteral("2.1.0.11"),
                                                        QStringLiteral("Harnock Inc.")});
    recordEditorControls();
    return quillery::bench::runAndReportRatios(argc, argv,
                                               {{"BM_EditorStartup", "BM_BareWindowStartup"}});
}
