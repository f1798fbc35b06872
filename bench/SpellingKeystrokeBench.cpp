// One keystroke in a notes box of 5,000 paragraphs with live spelling,
// against the same keystroke in the same box without any highlighter.
//
// The budget: typing must never stall, whatever the notes hold: a keystroke
// with live spelling within about 1.5 times one without, far below the
// 16 ms of one screen frame.

#include "BenchApplication.h"
#include "BenchRatio.h"
#include "SpellChecker.h"
#include "SpellingDecorator.h"
#include "SpellingHighlighter.h"
#include "SpellingLocations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Paragraphs = 5000;

quillery::SpellChecker* g_checker = nullptr;

// Notes as a keeper writes them, with a few words the dictionary does not
// know in every paragraph, so that every paragraph carries marks.
QString notesText()
{
    QStringList paragraphs;
    for (int i = 0; i < Paragraphs; ++i)
        paragraphs.append(
            QStringLiteral("Line %1 stopped for twenty minutes; teh operator saw a jam at "
                           "the recieve station and Harnock cleared it before the break.")
                .arg(i));
    return paragraphs.join(QLatin1Char('\n'));
}

void processEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A notes box the size of the editor's, shown, with the caret at the end of
// the middle paragraph, and every mark in place.
class NotesBox {
public:
    explicit NotesBox(quillery::SpellChecker* checker)
        : m_edit(std::make_unique<QTextEdit>())
    {
        m_edit->resize(275, 118);
        if (checker != nullptr)
            m_decorator = new quillery::SpellingDecorator(m_edit.get(), *checker);
        m_edit->setPlainText(notesText());
        m_edit->show();
        while (m_edit->windowHandle() == nullptr || !m_edit->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QTextCursor caret(m_edit->document()->findBlockByNumber(Paragraphs / 2));
        caret.movePosition(QTextCursor::EndOfBlock);
        m_edit->setTextCursor(caret);
        m_edit->ensureCursorVisible();
        // The marks come in slices after the text; Qt lays the text out
        // lazily. Both are done before the keystrokes are timed.
        processEventsFor(200);
        while (m_decorator != nullptr && m_decorator->highlighter()->isRechecking())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        processEventsFor(500);
    }

    // Types a character and takes it back, each followed by what Qt does
    // before the next key (layout, painting).
    void keystrokes()
    {
        press(Qt::Key_X, QStringLiteral("x"));
        press(Qt::Key_Backspace, QString());
    }

private:
    void press(int key, const QString& text)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(m_edit.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(m_edit.get(), &up);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QTextEdit> m_edit;
    quillery::SpellingDecorator* m_decorator = nullptr;
};

void BM_KeystrokeWithLiveSpelling(benchmark::State& state)
{
    NotesBox box(g_checker);
    for (auto _ : state)
        box.keystrokes();
}

void BM_KeystrokeWithoutHighlighter(benchmark::State& state)
{
    NotesBox box(nullptr);
    for (auto _ : state)
        box.keystrokes();
}

// Several runs of each, interleaved, so that a busy spell of the machine
// does not fall on one side only.
BENCHMARK(BM_KeystrokeWithLiveSpelling)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5);
BENCHMARK(BM_KeystrokeWithoutHighlighter)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0],
                                                quillery::bench::BenchApplication::Program::Editor);
    // The system's dictionary; the user's files in a folder of the run's own.
    const QTemporaryDir config;
    const quillery::ScopedSpellingConfigFolder configFolder(config.path());
    const quillery::ScopedDictionaryFolders dictionaries({QStringLiteral("/usr/share/hunspell")});
    quillery::SpellChecker checker;
    while (!checker.isLoaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (!checker.hasDictionary()) {
        std::fprintf(stderr, "the en_US dictionary (hunspell-en-us) is not installed\n");
        return 1;
    }
    g_checker = &checker;
    // The runs interleave unless the caller says otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    return quillery::bench::runAndReportRatios(
        count, arguments.data(),
        {{"BM_KeystrokeWithLiveSpelling", "BM_KeystrokeWithoutHighlighter"}});
}
