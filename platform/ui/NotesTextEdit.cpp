#include "NotesTextEdit.h"

#include "LineBreaks.h"

#include <QMimeData>
#include <QTextDocumentFragment>

namespace quillery {

QString notesTextOf(const QMimeData& source)
{
    QString text;
    if (source.hasText())
        text = source.text();
    else if (source.hasHtml())
        text =
            documentBreaksToLineFeeds(QTextDocumentFragment::fromHtml(source.html()).toRawText());
    // A document takes a CR, like a LF, for a paragraph break of its own:
    // CR LF from a Windows program would leave an empty line after each.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

NotesTextEdit::NotesTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
}

bool NotesTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // Asked at every move of a drag: whether there is text at all, without
    // converting it.
    return source->hasText() || source->hasHtml();
}

void NotesTextEdit::insertFromMimeData(const QMimeData* source)
{
    const QString text = notesTextOf(*source);
    if (text.isEmpty())
        return;
    insertPlainText(text);
    ensureCursorVisible();
}

} // namespace quillery
