// Start-up of the editor's window, from creation to shown, against a bare Qt
// window holding the same controls without any of the editor's work.

#include "BareWindow.h"
#include "BenchApplication.h"
#include "BenchRatio.h"
#include "EditorControls.h"
#include "Main.h"
#include "ProgramLocation.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

using quillery::bench::showAndSettle;

namespace {

quillery::bench::WindowLayout g_editorWindow;

// Lets Qt deliver events until the window's spell checker has taken over
// the dictionary that it loads in the background and has checked the boxes.
void waitForSpelling(TForm1& form)
{
    while (!form.AddictSpell31.isLoaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

// Start-up to window shown. The dictionary goes on loading in the
// background; each run waits, untimed, until it is in, so that no run
// competes with the loading of the one before, and closes its window
// untimed, as the bare window does.
void BM_EditorStartup(benchmark::State& state)
{
    QTemporaryDir dir;
    const quillery::ScopedProgramPath program(dir.filePath(QStringLiteral("quilledit")));
    for (auto _ : state) {
        auto form = std::make_unique<TForm1>();
        showAndSettle(*form);
        state.PauseTiming();
        waitForSpelling(*form);
        form.reset();
        state.ResumeTiming();
    }
}

// For comparison: start-up until the dictionary is in and the boxes checked.
void BM_EditorStartupUntilSpellingReady(benchmark::State& state)
{
    QTemporaryDir dir;
    const quillery::ScopedProgramPath program(dir.filePath(QStringLiteral("quilledit")));
    for (auto _ : state) {
        auto form = std::make_unique<TForm1>();
        showAndSettle(*form);
        waitForSpelling(*form);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void BM_BareWindowStartup(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<QWidget> window = quillery::bench::buildBareWindow(g_editorWindow);
        showAndSettle(*window);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_EditorStartup)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EditorStartupUntilSpellingReady)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareWindowStartup)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0], quillery::bench::BenchApplication::Program::Editor);
    g_editorWindow = quillery::bench::recordEditorWindow();
    return quillery::bench::runAndReportRatios(argc, argv,
                                               {{"BM_EditorStartup", "BM_BareWindowStartup"},
                                                {"BM_EditorStartupUntilSpellingReady",
                                                 "BM_BareWindowStartup"}});
}
