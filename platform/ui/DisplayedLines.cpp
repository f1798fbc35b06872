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
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            lines.append(text.mid(line.textStart(), line.textLength()));
        }
    }
    return lines;
}

} // namespace quillery
