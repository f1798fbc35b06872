// Start-up of the editor's window, from creation to shown, against a bare Qt
// window holding the same controls without any of the editor's work, in
// the same process.
//
// The budget: the keeper starts the editor at every meeting and waits for
// its window; it should be ready as soon as a plain Qt window of the same
// controls would be, about 1.1 times that at most, the spell checker's
// dictionary loading only once the window is drawn.

#include "BareWindow.h"
#include "BenchApplication.h"
#include "BenchRatio.h"
#include "EditorControls.h"
#include "Main.h"
#include "ProgramLocation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <memory>

using quillery::bench::showAndSettle;

namespace {

constexpr int Rounds = 400;

quillery::bench::WindowLayout g_editorWindow;

// Lets Qt deliver events until the window's spell checker has taken over
// the dictionary that it loads in the background and has checked the boxes.
void waitForSpelling(TForm1& form)
{
    while (!form.AddictSpell31.isLoaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

// Creation to shown of a bare window, which is then closed; in
// milliseconds.
double timeBareWindow()
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QWidget> window = quillery::bench::buildBareWindow(g_editorWindow);
    showAndSettle(*window);
    return double(clock.nsecsElapsed()) / 1e6;
}

// Creation to shown of the editor's window. The dictionary goes on loading
// in the background; this waits, untimed, until it is in, so that no start
// competes with the loading of the one before, then closes the window.
double timeEditorWindow()
{
    QElapsedTimer clock;
    clock.start();
    auto form = std::make_unique<TForm1>();
    showAndSettle(*form);
    const double time = double(clock.nsecsElapsed()) / 1e6;
    waitForSpelling(*form);
    return time;
}

// What comes before each timed start, the same for both windows. A start
// right after another finds the machine busy; one after a pause finds it
// idle, as a program that the user starts does, and is slower on the same
// code: where this was written, a bare window took a third to two thirds
// longer to start after 30 ms of idleness than right after another start.
enum class Before { AnotherStart, APause };

void settle(Before before)
{
    if (before == Before::AnotherStart)
        timeBareWindow();
    else
        QThread::msleep(30);
}

// The editor's window and the bare window start in turn, a pair a round,
// so that a slower moment of the machine falls on both; the ratio is taken
// in each round.
void BM_EditorStartupAgainstBareWindow(benchmark::State& state, Before before, const char* what)
{
    QTemporaryDir dir;
    const quillery::ScopedProgramPath program(dir.filePath(QStringLiteral("quilledit")));
    quillery::bench::RoundRatios rounds;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            settle(before);
            const double bare = timeBareWindow();
            settle(before);
            const double editor = timeEditorWindow();
            rounds.add(editor, bare);
        }
        state.SetIterationTime(rounds.measuredMedian() / 1e3);
    }
    state.counters["editor_ms"] = rounds.measuredMedian();
    state.counters["bare_ms"] = rounds.baselineMedian();
    rounds.print(what);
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

BENCHMARK_CAPTURE(BM_EditorStartupAgainstBareWindow, AfterAnotherStart, Before::AnotherStart,
                  "editor window / bare window, created to shown, after another start")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_EditorStartupAgainstBareWindow, AfterAPause, Before::APause,
                  "editor window / bare window, created to shown, after a pause")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_EditorStartupUntilSpellingReady)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareWindowStartup)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0],
                                                quillery::bench::BenchApplication::Program::Editor);
    g_editorWindow = quillery::bench::recordEditorWindow();
    return quillery::bench::runAndReportRatios(
        argc, argv, {{"BM_EditorStartupUntilSpellingReady", "BM_BareWindowStartup"}});
}
