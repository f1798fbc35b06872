// The viewer's three heavy operations, each against plain Qt doing the same
// work in the same run:
// - loading a 10 MB minutes file into the view, against a bare
//   QPlainTextEdit::setPlainText of the same bytes;
// - the chooser over a folder of 10,000 minutes files, against a raw
//   directory listing put into a list widget;
// - printing 10,000 lines of the view to a PDF file, against Qt's own
//   QTextDocument::print of the same text.
//
// The budget: a reader opens, lists and prints minutes at every meeting;
// each of the three should take no longer than plain Qt doing the same work
// (a ratio of about 1 or less), so that a year's folder and a long file
// feel no slower than any Qt program.

#include "BenchApplication.h"
#include "BenchRatio.h"
#include "MinutesListing.h"
#include "Unit3.h"
#include "ViewerBenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWindow>

#include <memory>

using quillery::bench::MinutesBlock;
using quillery::bench::showAndSettle;
using quillery::bench::Viewer;
using quillery::bench::writeFile;

namespace {

// Loading ------------------------------------------------------------------

struct LargeFile {
    // The folder is declared before the path because members are initialised in declaration order
    // and the path is built from it. The folder and the file in it go when this object is
    // destroyed.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("031202.mnt"));
    QByteArray bytes;

    LargeFile()
    {
        // Whole blocks are added until the size reaches 10 * 1024 * 1024 = 10,485,760 bytes, so
        // the text ends with a complete block and may run over by less than one.
        while (bytes.size() < 10 * 1024 * 1024)
            bytes += MinutesBlock;
        writeFile(path, bytes);
    }
};

// Built at the first call and kept until the program ends. Both loading benchmarks share it, so
// they work on the same bytes whichever runs first.
LargeFile& largeFile()
{
    static LargeFile file;
    return file;
}

void BM_ViewerLoad(benchmark::State& state)
{
    Viewer viewer;
    for (auto _ : state) {
        viewer.form->LoadChosenFile(largeFile().path);
        QCoreApplication::processEvents();
    }
}

void BM_BarePlainTextLoad(benchmark::State& state)
{
    QPlainTextEdit edit;
    edit.resize(541, 351);
    edit.setFont(QFont(QStringLiteral("Tahoma"), 9));
    showAndSettle(edit);
    const QByteArray& bytes = largeFile().bytes;
    for (auto _ : state) {
        // Decoding the bytes is timed, but reading them from the disk is not: they are in memory
        // already.
        edit.setPlainText(QString::fromLocal8Bit(bytes));
        QCoreApplication::processEvents();
    }
}

// The chooser ----------------------------------------------------------------

struct CrowdedFolder {
    QTemporaryDir dir;
    // The closing slash lets file names be appended directly.
    QString folder = dir.path() + QLatin1Char('/');

    CrowdedFolder()
    {
        // Names are padded to six digits: 42 gives "000042.mnt", and the last is "009999.mnt".
        for (int i = 0; i < 10000; ++i)
            writeFile(folder + QStringLiteral("%1.mnt").arg(i, 6, 10, QLatin1Char('0')), "x\r\n");
    }
};

CrowdedFolder& crowdedFolder()
{
    static CrowdedFolder folder;
    return folder;
}

void BM_ViewerChooser(benchmark::State& state)
{
    Viewer viewer;
    const QString folder = crowdedFolder().folder;
    for (auto _ : state) {
        // What the main window's creation does for the chooser.
        TForm3 chooser(*viewer.form);
        // The chooser is made anew in each round, so that filling, showing and destroying it all
        // count.
        chooser.ShowEntries(quillery::chooserList(folder));
        showAndSettle(chooser);
        chooser.ListBox1->setCurrentRow(0);
    }
}

void BM_RawListingIntoListWidget(benchmark::State& state)
{
    const QString folder = crowdedFolder().folder;
    for (auto _ : state) {
        QListWidget list;
        list.resize(150, 209);
        // Unsorted leaves out the cost of ordering the names, and a new QDir each round has no
        // earlier listing to reuse.
        list.addItems(
            QDir(folder).entryList({QStringLiteral("*.mnt")}, QDir::Files, QDir::Unsorted));
        showAndSettle(list);
        list.setCurrentRow(0);
    }
}

// Printing -------------------------------------------------------------------

QString tenThousandLines()
{
    QString text;
    for (int i = 1; i <= 10000; ++i)
        text +=
            QStringLiteral("Line %1: reviewed the schedule for line 3 and the parts due\n").arg(i);
    return text;
}

void BM_ViewerPrint(benchmark::State& state)
{
    Viewer viewer;
    const QString text = tenThousandLines();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(viewer.dir.filePath(QStringLiteral("out.pdf")));
    for (auto _ : state) {
        // A freshly loaded view, as a user prints it: laid out only where shown.
        state.PauseTiming();
        viewer.form->Memo1->setPlainText(text);
        // Events caused by the new text are handled while the clock stands still, so that they are
        // not counted as printing.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        viewer.form->PrintView(printer);
    }
}

void BM_QtDocumentPrint(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString text = tenThousandLines();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Tahoma"), 9));
    // The text is set once, outside the timing; each round prints this same document to the same
    // file.
    document.setPlainText(text);
    for (auto _ : state)
        document.print(&printer);
}

BENCHMARK(BM_ViewerLoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BarePlainTextLoad)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ViewerChooser)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawListingIntoListWidget)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ViewerPrint)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_QtDocumentPrint)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0],
                                                quillery::bench::BenchApplication::Program::Viewer);
    return quillery::bench::runAndReportRatios(argc, argv,
                                               {{"BM_ViewerLoad", "BM_BarePlainTextLoad"},
                                                {"BM_ViewerChooser", "BM_RawListingIntoListWidget"},
                                                {"BM_ViewerPrint", "BM_QtDocumentPrint"}});
}
