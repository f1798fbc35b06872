#pragma once

#include "SpellingHighlighter.h"

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace quillery::test {

// The words that `edit` shows with the spelling mark (a red wavy underline),
// read from what its paragraphs are drawn with.
[[nodiscard]] inline QStringList shownMarks(const QTextEdit& edit)
{
    QStringList words;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline &&
                range.format.underlineColor() == QColor(Qt::red))
                words.append(block.text().mid(range.start, range.length));
        }
    }
    return words;
}

// The marks of one paragraph, by its number.
[[nodiscard]] inline QStringList shownMarks(const QTextEdit& edit, int blockNumber)
{
    QStringList words;
    const QTextBlock block = edit.document()->findBlockByNumber(blockNumber);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        words.append(block.text().mid(range.start, range.length));
    return words;
}

// The place (viewport coordinates) of the `occurrence`-th (from 0) `word`
// in `edit`, for a right-click.
[[nodiscard]] inline QPoint placeOf(const QTextEdit& edit, const QString& word, int occurrence = 0)
{
    QTextCursor cursor(edit.document());
    for (int i = 0; i <= occurrence; ++i)
        cursor = edit.document()->find(
            word, cursor, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
    if (cursor.isNull())
        return {-1, -1};
    QTextCursor inside(edit.document());
    inside.setPosition(cursor.selectionStart() + 1);
    return edit.cursorRect(inside).center();
}

// The action reached from `menu` by the texts of `path` (submenus first).
[[nodiscard]] inline QAction* actionAt(const QMenu& menu, const QStringList& path)
{
    const QMenu* current = &menu;
    for (qsizetype i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* action : current->actions()) {
            // Qt's own commands carry their shortcut after a tab.
            if (action->text().section(QLatin1Char('\t'), 0, 0) == path[i]) {
                found = action;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        if (i == path.size() - 1)
            return found;
        current = found->menu();
        if (current == nullptr)
            return nullptr;
    }
    return nullptr;
}

// The texts of the menu's actions down to its first separator.
[[nodiscard]] inline QStringList leadingTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            break;
        texts.append(action->text());
    }
    return texts;
}

} // namespace quillery::test
