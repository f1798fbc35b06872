// The viewer on big minutes files and on lines without blanks, each against
// plain Qt or the same work on ordinary text, in the same run:
// - loading a 50 MB minutes file into the view, against a bare
//   QPlainTextEdit::setPlainText of the same text, with the peak memory that
//   each takes beyond what the process held before (counter peak_x_file:
//   the peak growth divided by the file's size);
// - "&Refresh..." of that file, against the same bare setPlainText;
// - the displayed lines for printing of 25 MB and of 50 MB, as printing
//   takes them one by one: twice the text should take twice the time;
// - 1 MB of text without a blank shown in the view, pasted into the comment
//   box and appended, and printed, each against 1 MB of words.
//
// The budget: a file of years of comments, or one pasted run without blanks,
// must neither freeze the viewer nor exhaust its memory: within a few times
// plain Qt on the same text, the memory a small multiple of the file, and
// twice the text taking about twice the time.

#include "BenchApplication.h"
#include "BenchRatio.h"
#include "DisplayedLines.h"
#include "ViewerBenchSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

using quillery::bench::MinutesBlock;
using quillery::bench::showAndSettle;
using quillery::bench::Viewer;
using quillery::bench::writeFile;

namespace {

constexpr qsizetype MiB = 1024 * 1024;

QByteArray minutesOfSize(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size + MinutesBlock.size());
    while (bytes.size() < size)
        bytes += MinutesBlock;
    return bytes;
}

// One paragraph of `size` characters: without a blank (as a pasted link or
// encoded data is), or words.
QByteArray paragraphOfSize(qsizetype size, bool blanks)
{
    const QByteArray piece =
        blanks ? QByteArray("reviewed the schedule ") : QByteArray("ReviewedTheScheduleForLine3");
    QByteArray bytes;
    bytes.reserve(size + piece.size());
    while (bytes.size() < size)
        bytes += piece;
    bytes.truncate(size);
    return bytes;
}

// The files of one run, written once.
struct Files {
    QTemporaryDir dir;
    std::map<std::string, QString> paths;
    std::map<std::string, qsizetype> sizes;

    const QString& get(const std::string& name, const std::function<QByteArray()>& make)
    {
        auto found = paths.find(name);
        if (found == paths.end()) {
            const QByteArray bytes = make();
            const QString path =
                dir.filePath(QString::fromStdString(name) + QStringLiteral(".mnt"));
            writeFile(path, bytes);
            sizes[name] = bytes.size();
            found = paths.emplace(name, path).first;
        }
        return found->second;
    }
};

Files& files()
{
    static Files f;
    return f;
}

const QString& bigMinutes(int mib)
{
    return files().get("big" + std::to_string(mib), [mib] { return minutesOfSize(mib * MiB); });
}

const QString& paragraphFile(bool blanks)
{
    return files().get(blanks ? "words" : "unbroken",
                       [blanks] { return paragraphOfSize(MiB, blanks); });
}

// Memory ---------------------------------------------------------------------

long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Measures the peak resident memory of a stretch of work beyond what the
// process held when it started.
class PeakGrowth {
public:
    PeakGrowth()
    {
        malloc_trim(0);
        // Linux starts counting the peak anew from here.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        m_start = statusKb("VmRSS:");
    }
    [[nodiscard]] double bytes() const { return double(statusKb("VmHWM:") - m_start) * 1024; }

private:
    long m_start = 0;
};

void load(Viewer& viewer, const QString& path)
{
    viewer.form->LoadChosenFile(path);
    QCoreApplication::processEvents();
}

// A bare QPlainTextEdit of the view's size and font.
struct BareEdit {
    QPlainTextEdit edit;

    BareEdit()
    {
        edit.resize(541, 351);
        edit.setFont(QFont(QStringLiteral("Tahoma"), 9));
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        showAndSettle(edit);
    }
};

QString fileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// Big files ------------------------------------------------------------------

// Times `load` after `empty` in each iteration and reports the highest peak
// growth of memory that it takes, over the size of the 50 MB file.
void loadBig(benchmark::State& state, const std::function<void()>& empty,
             const std::function<void()>& load)
{
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        empty();
        const PeakGrowth growth;
        state.ResumeTiming();
        load();
        QCoreApplication::processEvents();
        peak = std::max(peak, growth.bytes());
    }
    state.counters["peak_x_file"] = peak / double(files().sizes["big50"]);
}

void BM_ViewerLoadBig(benchmark::State& state)
{
    const QString& path = bigMinutes(50);
    Viewer viewer;
    loadBig(
        state, [&] { viewer.form->Memo1->clear(); }, [&] { load(viewer, path); });
}

void BM_BareLoadBig(benchmark::State& state)
{
    const QString& path = bigMinutes(50);
    BareEdit bare;
    loadBig(
        state, [&] { bare.edit.clear(); }, [&] { bare.edit.setPlainText(fileText(path)); });
}

void BM_ViewerRefreshBig(benchmark::State& state)
{
    Viewer viewer;
    load(viewer, bigMinutes(50));
    for (auto _ : state) {
        viewer.form->RefreshPage1Click();
        QCoreApplication::processEvents();
    }
}

void BM_BareSetPlainTextBig(benchmark::State& state)
{
    BareEdit bare;
    const QString text = fileText(bigMinutes(50));
    bare.edit.setPlainText(text);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        bare.edit.setPlainText(text);
        QCoreApplication::processEvents();
    }
}

void printedLines(benchmark::State& state, int mib)
{
    Viewer viewer;
    load(viewer, bigMinutes(mib));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A freshly loaded view, as a user prints it: laid out only where shown.
        viewer.form->RefreshPage1Click();
        QCoreApplication::processEvents();
        const PeakGrowth growth;
        state.ResumeTiming();
        // As printing takes them: one by one.
        qsizetype count = 0;
        quillery::forEachDisplayedLine(*viewer.form->Memo1, [&count](QString&& line) {
            benchmark::DoNotOptimize(line);
            ++count;
        });
        benchmark::DoNotOptimize(count);
        peak = std::max(peak, growth.bytes());
    }
    state.counters["peak_x_file"] = peak / double(files().sizes["big" + std::to_string(mib)]);
}

void BM_PrintedLines50MB(benchmark::State& state)
{
    printedLines(state, 50);
}

void BM_PrintedLines25MB(benchmark::State& state)
{
    printedLines(state, 25);
}

// Lines without blanks --------------------------------------------------------

void show(benchmark::State& state, bool blanks)
{
    const QString& path = paragraphFile(blanks);
    Viewer viewer;
    for (auto _ : state) {
        state.PauseTiming();
        viewer.form->Memo1->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        load(viewer, path);
    }
}

void BM_ShowUnbroken(benchmark::State& state)
{
    show(state, false);
}

void BM_ShowWords(benchmark::State& state)
{
    show(state, true);
}

// Pastes the paragraph into the comment box and presses "Done".
void comment(benchmark::State& state, bool blanks)
{
    const QString text = fileText(paragraphFile(blanks));
    Viewer viewer;
    const QString target = viewer.dir.filePath(QStringLiteral("031202.mnt"));
    // "Done" appends to the comment window's file, and the main window
    // reloads its own.
    viewer.form->CurrentMinutesPath = target;
    TForm2& window = *viewer.comment;
    window.MinutesPath = target;
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(target, MinutesBlock);
        window.Memo1->clear();
        showAndSettle(window);
        QApplication::clipboard()->setText(text);
        state.ResumeTiming();
        window.Memo1->paste();
        QCoreApplication::processEvents();
        window.Button1Click();
        QCoreApplication::processEvents();
    }
}

void BM_CommentUnbroken(benchmark::State& state)
{
    comment(state, false);
}

void BM_CommentWords(benchmark::State& state)
{
    comment(state, true);
}

void print(benchmark::State& state, bool blanks)
{
    Viewer viewer;
    load(viewer, paragraphFile(blanks));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(viewer.dir.filePath(QStringLiteral("out.pdf")));
    for (auto _ : state) {
        state.PauseTiming();
        viewer.form->RefreshPage1Click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        viewer.form->PrintView(printer);
    }
}

void BM_PrintUnbroken(benchmark::State& state)
{
    print(state, false);
}

void BM_PrintWords(benchmark::State& state)
{
    print(state, true);
}

BENCHMARK(BM_ViewerLoadBig)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareLoadBig)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ViewerRefreshBig)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareSetPlainTextBig)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintedLines50MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintedLines25MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShowUnbroken)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShowWords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CommentUnbroken)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CommentWords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintUnbroken)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintWords)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0],
                                                quillery::bench::BenchApplication::Program::Viewer);
    return quillery::bench::runAndReportRatios(argc, argv,
                                               {{"BM_ViewerLoadBig", "BM_BareLoadBig"},
                                                {"BM_ViewerRefreshBig", "BM_BareSetPlainTextBig"},
                                                {"BM_PrintedLines50MB", "BM_PrintedLines25MB"},
                                                {"BM_ShowUnbroken", "BM_ShowWords"},
                                                {"BM_CommentUnbroken", "BM_CommentWords"},
                                                {"BM_PrintUnbroken", "BM_PrintWords"}});
}
