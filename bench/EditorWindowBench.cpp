// The editor's start as its user waits for it: from starting the program to
// the first drawing of its window, as the X server sees it (DAMAGE), against
// a bare Qt window of the same controls in a program of its own. The two
// start in turn on a private Xvfb, so that a slower moment of the machine
// falls on both; the ratio is taken in each round.
//
// The budget: the start as the keeper sees it on the screen, within about
// 1.1 times that of the bare window; what the in-process bench cannot see
// (loading libraries, the first drawing) counts here.
#include "BareWindow.h"
#include "BenchApplication.h"
#include "BenchRatio.h"
#include "EditorControls.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <vector>

// Last: Xlib's macros (None, Bool, Status...) clash with Qt.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

namespace {

using namespace std::chrono_literals;

constexpr int Rounds = 40;
constexpr auto ServerStartTimeout = 10s;
// The longest a program may take to draw its window.
constexpr auto DrawTimeout = 10s;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Watches the screen of one X server for the first window that is mapped and
// for the first drawing into it.
class FirstDrawing {
public:
    explicit FirstDrawing(const QString& displayName)
        : m_display(XOpenDisplay(displayName.toLocal8Bit().constData()))
    {
        int errorBase = 0;
        if (!m_display || !XDamageQueryExtension(m_display.get(), &m_damageEvent, &errorBase)) {
            m_display.reset();
            return;
        }
        XSelectInput(m_display.get(), DefaultRootWindow(m_display.get()), SubstructureNotifyMask);
        XSync(m_display.get(), False);
    }

    [[nodiscard]] bool isOpen() const { return m_display != nullptr; }

    // Starts `program` in `folder` with `environment` and returns the
    // milliseconds until its window is first drawn; nothing if it is not
    // drawn in time. The program is killed after.
    std::optional<double> time(const QString& program, const QStringList& arguments,
                               const QString& folder, const QProcessEnvironment& environment)
    {
        Display* display = m_display.get();
        // Whatever an earlier program left behind.
        XSync(display, True);
        QProcess child;
        child.setProgram(program);
        child.setArguments(arguments);
        child.setWorkingDirectory(folder);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start();
        Window window = 0;
        std::optional<double> drawn;
        while (!drawn && clock.elapsed() < std::chrono::milliseconds(DrawTimeout).count()) {
            while (XPending(display) > 0 && !drawn) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == MapNotify && window == 0 &&
                    event.xmap.event == DefaultRootWindow(display)) {
                    window = event.xmap.window;
                    XDamageCreate(display, window, XDamageReportNonEmpty);
                    XFlush(display);
                } else if (event.type == m_damageEvent + XDamageNotify &&
                           reinterpret_cast<XDamageNotifyEvent*>(&event)->drawable == window) {
                    drawn = double(clock.nsecsElapsed()) / 1e6;
                }
            }
            if (!drawn) {
                pollfd ready = {ConnectionNumber(display), POLLIN, 0};
                poll(&ready, 1, 20);
            }
        }
        child.kill();
        child.waitForFinished();
        return drawn;
    }

private:
    std::unique_ptr<Display, DisplayCloser> m_display;
    int m_damageEvent = 0;
};

void BM_EditorWindowAgainstBareWindow(benchmark::State& state)
{
    if (!quillery::test::XSession::serverInstalled()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    // The editor as it is installed: with its mail module, in a folder of
    // its own where it keeps its settings.
    QTemporaryDir folder;
    const QString editor = QDir(folder.path()).filePath(QStringLiteral("quilledit"));
    const QString module = QDir(folder.path()).filePath(QStringLiteral("quilledit-mail.so"));
    const QString layout = QDir(folder.path()).filePath(QStringLiteral("editor-window.layout"));
    if (!QFile::copy(QStringLiteral(QUILLERY_EDITOR), editor) ||
        !QFile::copy(QStringLiteral(QUILLERY_MAIL_MODULE), module)) {
        state.SkipWithError("cannot copy the editor");
        return;
    }
    quillery::bench::writeWindowLayout(layout, quillery::bench::recordEditorWindow());

    const quillery::test::XSession session(ServerStartTimeout);
    if (!session.isOpen()) {
        state.SkipWithError(session.error().toStdString().c_str());
        return;
    }
    FirstDrawing screen(session.displayName());
    if (!screen.isOpen()) {
        state.SkipWithError("the X server has no DAMAGE extension");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), session.displayName());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());

    quillery::bench::RoundRatios rounds;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            const std::optional<double> bare = screen.time(QStringLiteral(QUILLERY_BARE_WINDOW),
                                                           {layout}, folder.path(), environment);
            const std::optional<double> edited =
                screen.time(editor, {}, folder.path(), environment);
            if (!bare || !edited) {
                state.SkipWithError("a window was not drawn in time");
                return;
            }
            rounds.add(*edited, *bare);
        }
        state.SetIterationTime(rounds.measuredMedian() / 1e3);
    }
    state.counters["editor_ms"] = rounds.measuredMedian();
    state.counters["bare_ms"] = rounds.baselineMedian();
    rounds.print("editor window / bare window, first drawing at the X server");
}

BENCHMARK(BM_EditorWindowAgainstBareWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0],
                                                quillery::bench::BenchApplication::Program::Editor);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
