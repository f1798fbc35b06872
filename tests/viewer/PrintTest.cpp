#include "ViewerFixture.h"

#include "DisplayedLines.h"
#include "DrawnLines.h"
#include "LocalCups.h"
#include "PrintDialogService.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

using namespace quillery;

namespace {

using Printing = test::ViewerWindows;

constexpr int PdfToolTimeoutMs = 30000;

bool pdfToolsInstalled()
{
    // Looked up in PATH, as QProcess does when pdfPages() starts the tool by its bare name.
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The pages of a PDF file as pdftotext reads them, each as its lines of
// text without the blank ones.
std::vector<QStringList> pdfPages(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Not started, timed out and failed all end in an exception, so a broken tool cannot pass for
    // a document without pages.
    if (!tool.waitForFinished(PdfToolTimeoutMs) || tool.exitCode() != 0)
        throw std::runtime_error("pdftotext failed on " + path.toStdString());
    // The split leaves an empty string after the last form feed, and just that one is dropped. A
    // single empty page reads as "\f", splits into two empty strings and still counts as one page.
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    std::vector<QStringList> result;
    for (const QString& page : pages) {
        QStringList lines;
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            // The font's ligatures ("fl", "fi") read back as the letters.
            const QString text = line.trimmed().normalized(QString::NormalizationForm_KC);
            if (!text.isEmpty())
                lines.append(text);
        }
        result.push_back(lines);
    }
    return result;
}

// One printed line as pdftotext finds its words: their text, joined by
// spaces, and the top and bottom of the line in points from the top of the
// paper.
struct PrintedLine {
    QString text;
    double top = 0;
    double bottom = 0;
};

// The printed lines of each page of a PDF file, from top to bottom.
std::vector<std::vector<PrintedLine>> pdfLines(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!tool.waitForFinished(PdfToolTimeoutMs) || tool.exitCode() != 0)
        throw std::runtime_error("pdftotext failed on " + path.toStdString());
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    static const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="[^"]*" yMin="([^"]*)" xMax="[^"]*" yMax="([^"]*)">([^<]*)</word>)re"));
    std::vector<std::vector<PrintedLine>> pages;
    for (const QRegularExpressionMatch& match : item.globalMatch(html)) {
        if (match.captured(3).isEmpty() && match.captured(1).isEmpty()) {
            pages.emplace_back();
            continue;
        }
        const double top = match.captured(1).toDouble();
        const double bottom = match.captured(2).toDouble();
        std::vector<PrintedLine>& lines = pages.back();
        if (!lines.empty() && std::abs(lines.back().top - top) < 0.01)
            lines.back().text += u' ' + match.captured(3);
        else
            lines.push_back({match.captured(3), top, bottom});
    }
    return pages;
}

struct PrinterMeasures {
    int pageHeight = 0;
    int lineHeight = 0;
    // The advance of a line of text and of an empty line (the font's
    // character height), and the printable area, in points.
    double lineHeightPoints = 0;
    double characterHeightPoints = 0;
    QRectF printableArea;
};

// The print dialog's answer: print to the PDF file `path`, noting the page
// height and the height of a printed text line on that printer.
std::function<bool(QPrinter&)> printTo(const QString& path, const QFont& font,
                                       PrinterMeasures* measures = nullptr)
{
    return [=](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (measures != nullptr) {
            measures->pageHeight = printer.height();
            measures->lineHeight = QFontMetrics(font, &printer).height() + 2;
            measures->lineHeightPoints = measures->lineHeight * 72.0 / printer.resolution();
            measures->characterHeightPoints =
                QFontMetrics(font, &printer).height() * 72.0 / printer.resolution();
            measures->printableArea = printer.pageLayout().paintRect(QPageLayout::Point);
        }
        return true;
    };
}

// The print dialog's answer: print on the system's queue `name`.
std::function<bool(QPrinter&)> printOn(const QString& name)
{
    // The file name is cleared so that the job goes to the queue and not into a file.
    return [=](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setOutputFileName(QString());
        printer.setPrinterName(name);
        return true;
    };
}

QByteArray numberedLines(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "Line " + QByteArray::number(i) + "\r\n";
    return bytes;
}

} // namespace

TEST_F(Printing, EachLineOfTheViewIsPrintedAndFullPagesGiveWayToTheNext)
{
    if (!pdfToolsInstalled())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    dir.write(QStringLiteral("031202.mnt"), numberedLines(150));
    start();
    QTest::mouseClick(form1->Form3->Button1, Qt::LeftButton);
    const QString pdf = dir.file(QStringLiteral("out.pdf"));
    PrinterMeasures measures;
    printing.answer(printTo(pdf, form1->Memo1->font(), &measures));

    form1->Print1->trigger();
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(printing.shown(), 1);
    ASSERT_TRUE(QFile::exists(pdf));

    // A new page follows the first line end that takes Y past the page height
    // less two line heights.
    const int perPage = (measures.pageHeight - 2 * measures.lineHeight) / measures.lineHeight + 1;
    ASSERT_GT(perPage, 10);
    ASSERT_LT(perPage, 150) << "the test wants more than one page";
    const std::vector<QStringList> pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), size_t((150 + perPage - 1) / perPage));
    int line = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
        const int expectedCount = std::min(perPage, 150 - line);
        QStringList expected;
        for (int i = 0; i < expectedCount; ++i)
            expected.append(QStringLiteral("Line %1").arg(++line));
        EXPECT_EQ(pages[page], expected) << "page " << page + 1;
    }
    EXPECT_EQ(test::readBytes(todaysPath()), numberedLines(150)) << "printing changes no file";
}

TEST_F(Printing, ALineThatTheViewWrapsIsPrintedAsItsDisplayedLines)
{
    if (!pdfToolsInstalled())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QByteArray longLine =
        "Health and Saftey Issues: the wet floor near the loading dock was reported again by the "
        "second shift, cones are in place and maintenance will fix the leaking roof drain before "
        "Friday so that nobody slips there again.";
    dir.write(QStringLiteral("031202.mnt"), "Heading\r\n\r\n" + longLine + "\r\n\r\n\r\nEnd\r\n");
    start();
    QTest::mouseClick(form1->Form3->Button1, Qt::LeftButton);
    const QStringList viewLines = displayedLines(*form1->Memo1);
    ASSERT_GT(viewLines.size(), 7) << "the view wraps the long line";

    const QString pdf = dir.file(QStringLiteral("out.pdf"));
    printing.answer(printTo(pdf, form1->Memo1->font()));
    form1->Print1->trigger();
    ASSERT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'|').toStdString();

    const std::vector<QStringList> pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    QStringList expected;
    for (const QString& line : viewLines) {
        if (!line.trimmed().isEmpty())
            expected.append(line.trimmed());
    }
    EXPECT_EQ(pages[0], expected);
    EXPECT_EQ(expected.join(QLatin1Char(' ')).count(QStringLiteral("slips there again.")), 1);
}

// Empty lines keep the room of a line below them as lines of text do, so
// that no line reaches below the printable area, where a printer cuts it
// off; empty lines after the last text begin no page of their own.
TEST_F(Printing, EveryLineEndsInsideThePrintableAreaAndNoBlankPageFollowsTheText)
{
    if (!pdfToolsInstalled())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Lines of text between runs of one to four empty lines, so that a line
    // of text follows empty ones at every place near a page's end.
    QByteArray bytes;
    for (int i = 1; i <= 120; ++i)
        bytes += "Line " + QByteArray::number(i) + "\r\n" +
                 QByteArray("\r\n\r\n\r\n\r\n", 2 * (1 + i % 4));
    dir.write(QStringLiteral("031202.mnt"), bytes);
    start();
    QTest::mouseClick(form1->Form3->Button1, Qt::LeftButton);
    const QString pdf = dir.file(QStringLiteral("out.pdf"));
    PrinterMeasures measures;
    printing.answer(printTo(pdf, form1->Memo1->font(), &measures));
    form1->Print1->trigger();
    ASSERT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'|').toStdString();

    const std::vector<std::vector<PrintedLine>> pages = pdfLines(pdf);
    ASSERT_GT(pages.size(), 3u);
    int line = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
        ASSERT_FALSE(pages[page].empty()) << "page " << page + 1 << " is blank";
        for (const PrintedLine& printed : pages[page]) {
            EXPECT_EQ(printed.text, QStringLiteral("Line %1").arg(++line));
            EXPECT_LE(printed.bottom, measures.printableArea.bottom() + 0.01)
                << printed.text.toStdString() << " on page " << page + 1;
        }
    }
    EXPECT_EQ(line, 120);

    // As many lines of text as leave the page room for two more, then as
    // many empty lines as fit above the page's end: the next line of text
    // has no room left on the page.
    const int height = measures.pageHeight;
    const int textLines = (height - 2 * measures.lineHeight) / measures.lineHeight;
    const int characterHeight = measures.lineHeight - 2;
    const int emptyLines = (height - textLines * measures.lineHeight) / characterHeight;
    dir.write(QStringLiteral("031202.mnt"),
              numberedLines(textLines) + QByteArray("\r\n").repeated(emptyLines) + "Last\r\n");
    form1->RefreshPage1->trigger();
    printing.answer(printTo(pdf, form1->Memo1->font()));
    form1->Print1->trigger();
    const std::vector<std::vector<PrintedLine>> filled = pdfLines(pdf);
    ASSERT_EQ(filled.size(), 2u);
    EXPECT_EQ(filled[0].back().text, QStringLiteral("Line %1").arg(textLines));
    EXPECT_LE(filled[0].back().bottom, measures.printableArea.bottom() + 0.01);
    ASSERT_FALSE(filled[1].empty());
    EXPECT_EQ(filled[1].back().text, QStringLiteral("Last"));
    EXPECT_LE(filled[1].back().bottom, measures.printableArea.bottom() + 0.01);

    // A page full of text lines, then empty lines: the text's last page is
    // the job's last.
    const int perPage = textLines + 1;
    dir.write(QStringLiteral("031202.mnt"), numberedLines(perPage) + "\r\n\r\n\r\n");
    form1->RefreshPage1->trigger();
    printing.answer(printTo(pdf, form1->Memo1->font()));
    form1->Print1->trigger();
    const std::vector<QStringList> full = pdfPages(pdf);
    ASSERT_EQ(full.size(), 1u) << "no blank page after the text";
    EXPECT_EQ(full[0].size(), perPage);
    EXPECT_TRUE(printing.allAnswered());
}

// Where tabs at the end of a line reach past the view's width, the view
// shows an empty line after it; the printer prints that line too, so what
// follows stands as far down the paper as in the view.
TEST_F(Printing, TheLinesThatTabsAddToTheViewArePrinted)
{
    if (!pdfToolsInstalled())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QByteArray bytes = "Sales:\t\t\t\t\t\t\t\r\n"
                             "Goal:\t\t\t\t\t\t\t\r\n"
                             "End\r\n";
    dir.write(QStringLiteral("031202.mnt"), bytes);
    start();
    QTest::mouseClick(form1->Form3->Button1, Qt::LeftButton);
    const std::vector<test::DrawnLine> shown = test::drawnLines(*form1->Memo1);
    ASSERT_EQ(test::texts(shown), (QStringList{QStringLiteral("Sales:\t\t\t\t\t\t\t"), QString(),
                                               QStringLiteral("Goal:\t\t\t\t\t\t\t"), QString(),
                                               QStringLiteral("End"), QString()}))
        << "the view puts each line end after the tabs on a line of its own";

    const QString pdf = dir.file(QStringLiteral("out.pdf"));
    PrinterMeasures measures;
    printing.answer(printTo(pdf, form1->Memo1->font(), &measures));
    form1->Print1->trigger();
    ASSERT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'|').toStdString();
    const std::vector<std::vector<PrintedLine>> pages = pdfLines(pdf);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 3u);
    // Two lines of text and two empty lines above "End", as in the view.
    const double expected = 2 * measures.lineHeightPoints + 2 * measures.characterHeightPoints;
    EXPECT_NEAR(pages[0][2].top - pages[0][0].top, expected, 0.05)
        << "\"End\" stands " << (pages[0][2].top - pages[0][0].top) << " pt below the first line";
    EXPECT_EQ(pages[0][2].text, QStringLiteral("End"));
}

TEST_F(Printing, CancellingPrintsNothingAndAnEmptyViewGivesOneEmptyPage)
{
    if (!pdfToolsInstalled())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    dir.write(QStringLiteral("031202.mnt"), numberedLines(3));
    start();
    QTest::mouseClick(form1->Form3->Button1, Qt::LeftButton);
    const QString shown = form1->Memo1->toPlainText();

    const QString cancelled = dir.file(QStringLiteral("cancelled.pdf"));
    printing.answer([&](QPrinter& printer) {
        printTo(cancelled, form1->Memo1->font())(printer);
        return false;
    });
    form1->Print1->trigger();
    EXPECT_FALSE(QFile::exists(cancelled));
    EXPECT_EQ(form1->Memo1->toPlainText(), shown);

    // What is printed is the view, not the file: after "&Open..." it is empty.
    form1->Open1->trigger();
    const QString empty = dir.file(QStringLiteral("empty.pdf"));
    printing.answer(printTo(empty, form1->Memo1->font()));
    form1->Print1->trigger();
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'|').toStdString();
    const std::vector<QStringList> pages = pdfPages(empty);
    ASSERT_EQ(pages.size(), 1u) << "a print job of one page";
    EXPECT_TRUE(pages[0].isEmpty());
    EXPECT_TRUE(printing.allAnswered());
}

TEST_F(Printing, APrinterThatCannotBeOpenedIsReportedAndTheViewStays)
{
    dir.write(QStringLiteral("031202.mnt"), numberedLines(3));
    start();
    QTest::mouseClick(form1->Form3->Button1, Qt::LeftButton);
    const QString shown = form1->Memo1->toPlainText();

    const QString unreachable = dir.file(QStringLiteral("missing-folder/out.pdf"));
    printing.answer(printTo(unreachable, form1->Memo1->font()));
    form1->Print1->trigger();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Cannot print to \"%1\"").arg(unreachable))
        << "a message that ends with a quote gets no full stop";
    EXPECT_EQ(form1->Memo1->toPlainText(), shown);

    // Where the system has no printer, the dialog leaves the printer without
    // one (Qt falls back to a PDF output without a file).
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has printers; the case without one cannot be made here";
    printing.answer([](QPrinter& printer) {
        printer.setOutputFileName(QString());
        return true;
    });
    form1->Print1->trigger();
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[1].text,
              QStringLiteral("There is no default printer currently selected."));
    EXPECT_EQ(form1->Memo1->toPlainText(), shown);
}

// The print system answers a job only once the job is handed over at its
// end; a queue that refuses it is reported as a failed print.
TEST_F(Printing, AQueueThatRefusesTheJobIsReportedAndOneThatTakesItGetsTheView)
{
    test::TempDir spool;
    test::LocalCups cups(spool.path());
    if (!cups.isRunning())
        GTEST_SKIP() << cups.error().toStdString();
    const QString queue = QStringLiteral("frontdesk");
    ASSERT_TRUE(cups.addQueue(queue)) << cups.error().toStdString();
    ASSERT_TRUE(cups.setAccepting(queue, false)) << cups.error().toStdString();
    dir.write(QStringLiteral("031202.mnt"), numberedLines(3));
    start();
    QTest::mouseClick(form1->Form3->Button1, Qt::LeftButton);
    const QString shown = form1->Memo1->toPlainText();

    printing.answer(printOn(queue));
    form1->Print1->trigger();
    ASSERT_EQ(dialogs.messages().size(), 1u) << "the refused job is reported";
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Printing on \"frontdesk\" failed."));
    EXPECT_TRUE(cups.jobDocuments().isEmpty());
    EXPECT_EQ(form1->Memo1->toPlainText(), shown);

    // Once the queue takes jobs again, the same printer prints without a
    // word: the refusal before is not taken for its answer.
    ASSERT_TRUE(cups.setAccepting(queue, true)) << cups.error().toStdString();
    printing.answer(printOn(queue));
    form1->Print1->trigger();
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.messageTexts().join(u'|').toStdString();
    const QStringList documents = cups.jobDocuments();
    ASSERT_EQ(documents.size(), 1) << "the queue holds the job";
    if (pdfToolsInstalled()) {
        const std::vector<QStringList> pages = pdfPages(documents[0]);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0], QStringList({QStringLiteral("Line 1"), QStringLiteral("Line 2"),
                                         QStringLiteral("Line 3")}));
    }
    EXPECT_TRUE(printing.allAnswered());
}

// The real dialog, answered by the test: it offers neither a page range nor
// a selection nor a file to print to.
TEST(PrintDialog, OffersOnlyThePrinterItsPropertiesAndTheCopies)
{
    QPrinter printer;
    bool seen = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        seen = true;
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintCurrentPage));
        dialog->reject();
    });
    timer.start(0);
    EXPECT_FALSE(printDialogs().printDialog(printer)) << "cancelled";
    EXPECT_TRUE(seen) << "the print dialog did not appear";
}
