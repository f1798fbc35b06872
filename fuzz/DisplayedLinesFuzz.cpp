// The lines that a plain text edit displays, as the viewer prints them and
// appends a comment's lines: joined back, each run of them gives one line
// of the text, a line ending at each line end and line separator, in order,
// with nothing lost, added or moved. In an edit that lays out long runs
// without a break opportunity itself, as the viewer's edits do, they are
// also the lines that the edit draws at its width, one final empty line
// after a line end or line separator at the very end left out.
//
// Input: byte 0 bit 0 chooses that edit, else a plain one; byte 1 the
// width (60 to 570 pixels); the rest is the text in UTF-8, whose line ends
// (LF, CR, or the paragraph separator) start new paragraphs, and U+2028 a
// new line inside one; as in the viewer, it ends at a zero character. It is
// cut at MaxText characters, so that a run stays a matter of milliseconds
// under the sanitizers.

#include "DisplayedLines.h"
#include "FuzzSupport.h"

#include <QApplication>
#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cstddef>
#include <cstdint>
#include <set>

using namespace quillery;
using namespace quillery::fuzz;

namespace {

constexpr qsizetype MaxText = 3000;

// The application of the process, on the offscreen platform. It is never
// taken down: Qt's own globals are gone by the time the exit handlers
// would, and its teardown would then crash.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_displayed_lines";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The lines of the edit's text: the paragraphs, each cut at its line
// separators; the empty line after a line end or separator at the very end
// is none. `separated` tells for each whether a line separator ends it.
struct TextLines {
    QStringList lines;
    std::vector<bool> separated;
};

[[nodiscard]] TextLines textLines(const QTextDocument& document)
{
    TextLines t;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QStringList parts = block.text().split(QChar::LineSeparator);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            t.lines.append(parts[i]);
            t.separated.push_back(i + 1 < parts.size());
        }
    }
    if (!t.lines.isEmpty() && t.lines.back().isEmpty()) {
        t.lines.removeLast();
        t.separated.pop_back();
    }
    return t;
}

// The lines that the edit's layout draws, each without the separator that
// ends it.
[[nodiscard]] QStringList drawnLines(const QPlainTextEdit& edit)
{
    QStringList lines;
    const QTextDocument* document = edit.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        (void)document->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QString text = block.text().mid(line.textStart(), line.textLength());
            if (text.endsWith(QChar::LineSeparator))
                text.chop(1);
            lines.append(text);
        }
    }
    const QTextBlock last = document->lastBlock();
    if ((last.text().isEmpty() || last.text().endsWith(QChar::LineSeparator)) && !lines.isEmpty() &&
        lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Whether the displayed lines, joined back in runs, give the text's lines.
// Where a line that a separator ends fills its last displayed line with
// blanks, the edit shows the separator on a line of its own: an empty line
// may follow such a line.
[[nodiscard]] bool joinBack(const TextLines& text, const QStringList& shown)
{
    std::set<qsizetype> at{0};
    for (std::size_t k = 0; k < std::size_t(text.lines.size()); ++k) {
        const QString& line = text.lines[qsizetype(k)];
        std::set<qsizetype> next;
        for (qsizetype j : at) {
            if (line.isEmpty()) {
                if (j < shown.size() && shown[j].isEmpty())
                    next.insert(j + 1);
                continue;
            }
            QString joined;
            while (j < shown.size() && !shown[j].isEmpty() && joined.size() < line.size()) {
                joined += shown[j++];
                if (!line.startsWith(joined))
                    break;
            }
            if (joined != line)
                continue;
            next.insert(j);
            if (text.separated[k] && line.back().isSpace() && j < shown.size() &&
                shown[j].isEmpty())
                next.insert(j + 1);
        }
        if (next.empty())
            return false;
        at = std::move(next);
    }
    return at.count(shown.size()) == 1;
}

// The lines one a line, each character outside printable ASCII as \u{...}.
[[nodiscard]] QString listed(const QStringList& lines)
{
    QString out;
    for (const QString& line : lines) {
        out += QLatin1Char('[');
        for (const QChar c : line) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
                out += c;
            else
                out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
        }
        out += QStringLiteral("]\n");
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    application();
    const bool linear = (data[0] & 1) != 0;
    const int width = 60 + data[1] * 2;
    // The viewer's text ends at a file's first zero byte.
    QString text = inputText(data + 2, size - 2, false).left(MaxText);
    if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0)
        text.truncate(zero);

    QPlainTextEdit edit;
    if (linear)
        wrapLongRunsInLinearTime(edit);
    edit.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit.resize(width, 120);
    edit.setPlainText(text);
    edit.show();

    const QStringList shown = displayedLines(edit);
    QStringList handed;
    forEachDisplayedLine(edit, [&handed](QString&& line) { handed.append(std::move(line)); });
    FUZZ_CHECK(handed == shown);

    const TextLines lines = textLines(*edit.document());
    if (!joinBack(lines, shown)) {
        std::fprintf(stderr, "text lines:\n%s\ndisplayed lines:\n%s\n",
                     qPrintable(listed(lines.lines)), qPrintable(listed(shown)));
        FUZZ_FAIL("the displayed lines do not join back into the text's lines");
    }
    if (!linear)
        return 0;
    const QStringList drawn = drawnLines(edit);
    if (drawn != shown) {
        std::fprintf(stderr, "drawn lines:\n%s\ndisplayed lines:\n%s\n", qPrintable(listed(drawn)),
                     qPrintable(listed(shown)));
        FUZZ_FAIL("the displayed lines are not the lines that the edit draws");
    }
    return 0;
}
