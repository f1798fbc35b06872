#include "DisplayedLines.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace quillery {

QStringList displayedLines(const QPlainTextEdit& edit)
{
    const QTextDocument* document = edit.document();
    // The edit lays out only the paragraphs it has shown; the others are laid
    // out here at the same width, as the edit would.
    const auto* layout = qobject_cast<const QPlainTextDocumentLayout*>(document->documentLayout());
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.isEmpty() && !block.next().isValid())
            break;
        if (layout != nullptr)
            layout->ensureBlockLayout(block);
        const QTextLayout* textLayout = block.layout();
        if (textLayout == nullptr || textLayout->lineCount() == 0) {
            lines.append(text);
            continue;
        }
        const bool lastBlock = !block.next().isValid();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            QString shown = text.mid(line.textStart(), line.textLength());
            // Shift+Enter puts a line separator into the paragraph: it ends
            // the displayed line and is no character of it.
            if (shown.endsWith(QChar::LineSeparator))
                shown.chop(1);
            // After a separator at the very end of the text the edit shows an
            // empty line, which is no line, as after a final Enter.
            else if (lastBlock && i > 0 && i + 1 == textLayout->lineCount() && shown.isEmpty())
                break;
            lines.append(shown);
        }
    }
    return lines;
}

} // namespace quillery
