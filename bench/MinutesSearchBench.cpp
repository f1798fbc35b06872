// "Find in All Minutes" over ten years of minutes: 2,600 files of 100 KB of
// words and one-line comments, a word in 1% of them, the file cache warm.
//
// The budget: a reader who looks up a past discussion waits for the whole
// folder at most twice as long as `grep -F -i -l` takes over the same files
// in the same round, sees the first row within 0.2 s of pressing "Find",
// and the viewer never holds more than 64 MB beyond its own while the search
// runs (the files are read one at a time). Measured three times: with
// comments of ASCII alone, with comments that name a reader with a letter
// beyond ASCII, which the search must not make slower, and, for scale, with
// those comments and a word beyond ASCII ("Förderband"), which the search
// looks for in each file's decoded text (the budget's twice is for a word
// of ASCII). Printed: min, median and max of the rounds for the ratio, the
// first row and the memory.

#include "BenchApplication.h"
#include "BenchRatio.h"
#include "MinutesSearchWindow.h"
#include "ViewerBenchSupport.h"
#include "unit1.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using quillery::bench::showAndSettle;
using quillery::bench::Viewer;
using quillery::bench::writeFile;

namespace {

constexpr int FileCount = 2600;
constexpr qsizetype FileSize = 100 * 1024;
// Every hundredth file mentions the word.
constexpr int HitEvery = 100;
constexpr int Rounds = 7;

// What a round looks for, and in what comments.
struct Folder {
    bool accented;
    QString word;
};

Folder folderOf(int64_t arg)
{
    switch (arg) {
    case 0:
        return {false, QStringLiteral("forklift")};
    case 1:
        return {true, QStringLiteral("forklift")};
    default:
        return {true, QStringLiteral("f\u00f6rderband")};
    }
}

// A day's file: lines of words drawn from a fixed list, a one-line comment
// after every few of them, `word` once where `hit` (capitalised, in UTF-8);
// with `accented` comments that name a reader with a letter beyond ASCII.
QByteArray daysFile(int day, bool hit, bool accented, const QString& word)
{
    static const char* const words[] = {
        "production", "schedule", "line",     "press",   "changeover", "maintenance",
        "sales",      "order",    "customer", "safety",  "quality",    "shift",
        "parts",      "feeder",   "guide",    "rail",    "reviewed",   "late",
        "goal",       "actual",   "dock",     "floor",   "operator",   "training",
        "inventory",  "shipment", "supplier", "invoice", "the",        "and"};
    constexpr int WordCount = int(std::size(words));
    QByteArray bytes;
    bytes.reserve(FileSize + 200);
    quint32 seed = quint32(day) * 2654435761U + 1;
    int line = 0;
    while (bytes.size() < FileSize) {
        if (hit && line == 300)
            bytes += "The " + (word.first(1).toUpper() + word.sliced(1)).toUtf8() +
                     " at dock 2 needs a new battery.\r\n";
        for (int i = 0; i < 12; ++i) {
            seed = seed * 1664525U + 1013904223U;
            bytes += words[(seed >> 16) % WordCount];
            bytes += i < 11 ? ' ' : '.';
        }
        bytes += "\r\n";
        if (++line % 7 == 0) {
            bytes += accented ? "\r\nM\xc3\xbcller: please check press 2 before the next shift.\r\n"
                              : "\r\nPlease check press 2 before the next shift.\r\n";
        }
    }
    return bytes;
}

struct TenYears {
    Viewer viewer;
    QStringList paths;

    explicit TenYears(const Folder& folder)
    {
        // Newest first, one file a day back from the viewer's today.
        const QDate today = QDate::currentDate();
        for (int day = 0; day < FileCount; ++day) {
            const QString path = viewer.dir.filePath(
                today.addDays(-day).toString(QStringLiteral("MMddyy")) + QStringLiteral(".mnt"));
            writeFile(path,
                      daysFile(day, day % HitEvery == HitEvery / 2, folder.accented, folder.word));
            paths.append(path);
        }
    }
};

// The bytes that the process has in memory now, and at most since the last
// resetPeak().
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double grepSeconds(const QStringList& paths, const QString& word)
{
    QElapsedTimer timer;
    timer.start();
    QProcess grep;
    grep.setStandardOutputFile(QProcess::nullDevice());
    grep.start(QStringLiteral("grep"),
               QStringList{QStringLiteral("-F"), QStringLiteral("-i"), QStringLiteral("-l"),
                           QStringLiteral("--"), word} +
                   paths);
    if (!grep.waitForFinished(60000))
        qFatal("grep did not finish");
    return double(timer.nsecsElapsed()) / 1e9;
}

struct SearchTimes {
    double whole = 0;
    double firstRow = 0;
    int rows = 0;
};

SearchTimes searchSeconds(MinutesSearchWindow& window)
{
    SearchTimes times;
    QElapsedTimer timer;
    QEventLoop loop;
    const auto rowAdded =
        QObject::connect(window.Results->model(), &QAbstractItemModel::rowsInserted, [&] {
            if (times.firstRow == 0)
                times.firstRow = double(timer.nsecsElapsed()) / 1e9;
        });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.isSearching())
            loop.quit();
    });
    timer.start();
    window.FindButton->click();
    poll.start(1);
    loop.exec();
    times.whole = double(timer.nsecsElapsed()) / 1e9;
    times.rows = window.Results->topLevelItemCount();
    QObject::disconnect(rowAdded);
    return times;
}

void printSpread(const char* what, std::vector<double> values, const char* unit)
{
    std::sort(values.begin(), values.end());
    std::printf("%s, %zu rounds: min %.3f median %.3f max %.3f %s\n", what, values.size(),
                values.front(), quillery::bench::median(values), values.back(), unit);
}

void BM_FindInAllMinutesAgainstGrep(benchmark::State& state)
{
    const Folder kind = folderOf(state.range(0));
    TenYears folder(kind);
    Viewer& viewer = folder.viewer;
    viewer.form->FindInAllMinutes1Click();
    MinutesSearchWindow& window = *viewer.form->SearchWindow;
    // The viewer lists the folder at its start; these are the same files.
    window.MinutesFiles = folder.paths;
    window.WordsEdit->setText(kind.word);
    showAndSettle(window);
    // A warm file cache, as after the folder has been read once.
    grepSeconds(folder.paths, kind.word);

    quillery::bench::RoundRatios rounds;
    std::vector<double> firstRows;
    std::vector<double> memory;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            const double grep = grepSeconds(folder.paths, kind.word);
            QCoreApplication::processEvents();
            const qint64 before = statusKiB("VmRSS");
            resetPeak();
            const SearchTimes found = searchSeconds(window);
            memory.push_back(double(statusKiB("VmHWM") - before) / 1024);
            if (found.rows != FileCount / HitEvery) {
                state.SkipWithError("the search listed the wrong number of files");
                return;
            }
            rounds.add(found.whole, grep);
            firstRows.push_back(found.firstRow);
        }
        state.SetIterationTime(rounds.measuredMedian());
    }
    state.counters["search_s"] = rounds.measuredMedian();
    state.counters["grep_s"] = rounds.baselineMedian();
    const QByteArray what = "Find in All Minutes / grep -F -i -l, 2,600 files of 100 KB" +
                            QByteArray(kind.accented ? ", comments beyond ASCII" : "") + ", \"" +
                            kind.word.toUtf8() + '"';
    rounds.print(what.constData());
    printSpread("first row after pressing Find", firstRows, "s (budget 0.2 s)");
    printSpread("memory beyond the viewer's own during the search", memory, "MB (budget 64 MB)");
}

// The folders of folderOf().
BENCHMARK(BM_FindInAllMinutesAgainstGrep)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0],
                                                quillery::bench::BenchApplication::Program::Viewer);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
