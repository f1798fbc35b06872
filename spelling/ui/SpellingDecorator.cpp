/*
 * Adds spelling to a text edit by watching its events. A context menu event is answered with the
 * edit's standard menu, with spelling commands put on top when a marked word lies at that point. A
 * key press may first replace the word before the caret, and then goes on to the edit as usual.
 * The highlighter supplies the marks, and text cursors carry a marked word's place from the menu
 * to the command that changes it. The checker can go before the edit does, so code that runs on a
 * later event or click tests it first.
 */
#include "SpellingDecorator.h"

#include "BoxLooks.h"
#include "ErrorHandler.h"
#include "SpellChecker.h"
#include "SpellingDialog.h"
#include "SpellingHighlighter.h"
#include "WordReplacements.h"
#include "WordSplitter.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>

namespace quillery {

namespace {

const QString MissingDictionaryNotice =
    QStringLiteral("No spelling dictionary was found, so spelling is not checked.");

// A menu command that runs through the error handler, so that a file that
// cannot be written is reported and nothing is thrown through Qt.
QAction* addCommand(QMenu& menu, QAction* before, const QString& text,
                    std::function<void()> command)
{
    // The menu owns the action and is also the connection's context, so both go when the menu is
    // deleted.
    auto* action = new QAction(text, &menu);
    QObject::connect(action, &QAction::triggered, &menu,
                     [command = std::move(command)] { runHandler(command); });
    // With a null `before` Qt appends the action, which is how the two submenus are filled in
    // order.
    menu.insertAction(before, action);
    return action;
}

} // namespace

SpellingDecorator::SpellingDecorator(QTextEdit* edit, SpellChecker& checker)
    : QObject(edit)
    , m_edit(edit)
    , m_viewport(edit->viewport())
    , m_checker(&checker)
    , m_highlighter(new SpellingHighlighter(edit, checker))
{
    edit->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

// The pointer is null if the dialog has already been deleted, and deleting null does nothing.
SpellingDecorator::~SpellingDecorator()
{
    // The dialog works on this box: it goes with it.
    delete m_dialog.data();
}

bool SpellingDecorator::eventFilter(QObject* watched, QEvent* event)
{
    // While the box is being destroyed it is no longer a QTextEdit, and its
    // last events are none of the spelling's business.
    if (watched == m_edit && qobject_cast<QTextEdit*>(watched) == nullptr)
        return false;
    // A right-click reaches the viewport; the menu key reaches the box.
    if (event->type() == QEvent::ContextMenu && (watched == m_viewport || watched == m_edit)) {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        // The event's position is relative to the widget that received it, while the menu code
        // looks up text in viewport coordinates.
        const QPoint position =
            watched == m_viewport ? request->pos() : m_viewport->mapFrom(m_edit, request->pos());
        std::unique_ptr<QMenu> menu;
        // The menu stays null if building it throws, and then none is shown.
        runHandler([&] { menu = createContextMenu(position); });
        if (menu)
            menu->exec(request->globalPos());
        // Stops the event here, or the edit would open its own standard menu as well.
        return true;
    }
    // The filter runs before the edit handles the key, so the caret still stands right after the
    // typed word. Returning false afterwards lets the edit insert the separator behind the
    // corrected word.
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress)
            autoCorrectBeforeSeparator(*static_cast<QKeyEvent*>(event));
        else if (event->type() == QEvent::FocusOut)
            m_highlighter->finishTypedWord();
    }
    return false;
}

void SpellingDecorator::autoCorrectBeforeSeparator(const QKeyEvent& key)
{
    if (!m_checker || !m_checker->options().liveCorrect || m_edit->isReadOnly())
        return;
    const QString typed = key.text();
    if (typed.isEmpty())
        return;
    // A separator finishes the word before the caret: a space, a line break,
    // punctuation. Letters, digits and apostrophes continue it; control
    // keys (Backspace, Escape) type nothing.
    const QChar first = typed.front();
    if (isWordCharacter(first) || isApostrophe(first) ||
        !(first.isSpace() || first.isPunct() || first.isSymbol()))
        return;
    const QTextCursor caret = m_edit->textCursor();
    // With a selection the key replaces the selected text, so it does not finish a word.
    if (caret.hasSelection())
        return;
    const QTextBlock block = caret.block();
    const QString text = block.text();
    const int offset = caret.positionInBlock();
    const SpellOptions& options = m_checker->options();
    // Only a word that ends exactly at the caret counts. In "see teh" with the caret at 7, the
    // token has start 4 and length 3, so its end of 7 matches. Numbers, addresses and
    // abbreviations are passed over.
    for (const TextToken& token : splitWords(text, splitRules(options))) {
        if (token.end() != offset || token.kind != TokenKind::Word)
            continue;
        const QString word = text.mid(token.start, token.length);
        const std::optional<QString> replacement = m_checker->autoCorrection(word);
        if (!replacement || *replacement == word)
            return;
        // Token offsets count from the paragraph's start, so the block's position is added: in a
        // block at 100, a word at 4 to 7 is selected as 104 to 107. Inserting over the selection
        // replaces it, and the edit's own caret ends up behind the new text.
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + int(token.start));
        cursor.setPosition(block.position() + int(token.end()), QTextCursor::KeepAnchor);
        cursor.insertText(*replacement);
        return;
    }
}

std::optional<MarkedWord> SpellingDecorator::markedWordAt(int position) const
{
    const QTextBlock block = m_edit->document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const int offset = position - block.position();
    for (const Misspelling& mark : m_highlighter->marksFor(block)) {
        // Both edges count as inside: a mark from 4 to 7 is found at offsets 4, 5, 6 and 7, so a
        // click just behind the last letter still hits the word.
        if (mark.start <= offset && offset <= mark.end()) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + int(mark.start));
            cursor.setPosition(block.position() + int(mark.end()), QTextCursor::KeepAnchor);
            return MarkedWord{cursor, mark.kind};
        }
    }
    return std::nullopt;
}

std::unique_ptr<QMenu> SpellingDecorator::createContextMenu(const QPoint& position)
{
    // Qt hands the standard menu over to the caller, hence the owning pointer.
    std::unique_ptr<QMenu> menu(m_edit->createStandardContextMenu());
    if (m_checker && m_checker->takeMissingDictionaryNotice())
        showNotice(MissingDictionaryNotice);
    if (const auto word = markedWordAt(m_edit->cursorForPosition(position).position()))
        addSpellingActions(*menu, *word);
    // A menu is a window of its own, which takes the face of the window
    // design only when told to; so is each of its submenus.
    menu->setFont(boxFont());
    // The search covers nested submenus too. It has to follow the spelling commands, or their
    // submenus would be missed.
    for (QMenu* submenu : menu->findChildren<QMenu*>())
        submenu->setFont(boxFont());
    return menu;
}

void SpellingDecorator::addSpellingActions(QMenu& menu, const MarkedWord& word)
{
    // The first standard command is the fixed point: each insertion goes right before it, so the
    // spelling commands appear in the order they are added here. It is null for an empty menu, and
    // insertions then append.
    QAction* const before = menu.actions().value(0);
    // The commands run after `word` is gone, so they capture copies. The cursor copy also moves
    // along with edits made elsewhere in the document.
    const QTextCursor cursor = word.cursor;
    const QString text = word.text();
    if (word.kind == Misspelling::Kind::Repeated) {
        addCommand(menu, before, QStringLiteral("Delete Repeated Word"),
                   [cursor] { replaceWord(cursor, QString()); });
        menu.insertSeparator(before);
        addCommand(menu, before, QStringLiteral("Ignore"),
                   [this, cursor] { m_highlighter->ignoreOccurrence(cursor); });
    } else {
        // No test for a null checker is needed here, since the highlighter gives no marks without
        // one.
        const QStringList suggestions = m_checker->suggestions(text);
        if (suggestions.isEmpty())
            addCommand(menu, before, QStringLiteral("(no suggestions)"), [] {})->setEnabled(false);
        for (const QString& suggestion : suggestions)
            addCommand(menu, before, suggestion,
                       [cursor, suggestion] { replaceWord(cursor, suggestion); });
        menu.insertSeparator(before);
        addCommand(menu, before, QStringLiteral("Ignore"),
                   [this, cursor] { m_highlighter->ignoreOccurrence(cursor); });
        // Works on the word's text and leaves the marks alone: the highlighter re-checks the text
        // when the checker signals acceptedWordsChanged.
        addCommand(menu, before, QStringLiteral("Ignore All"), [this, text] {
            if (m_checker)
                m_checker->ignoreAll(text);
        });
        addCommand(menu, before, QStringLiteral("Add to Dictionary"), [this, text] {
            if (m_checker)
                m_checker->addToDictionary(text);
        });
        auto* changeAll = new QMenu(QStringLiteral("Change All"), &menu);
        auto* autoCorrect = new QMenu(QStringLiteral("AutoCorrect"), &menu);
        for (const QString& suggestion : suggestions) {
            addCommand(*changeAll, nullptr, suggestion, [this, text, suggestion] {
                // The options are read at the click, and the defaults stand in if the checker has
                // gone by then.
                const SpellOptions options = m_checker ? m_checker->options() : SpellOptions();
                replaceWordEverywhere(*m_edit->document(), text, suggestion, splitRules(options));
            });
            addCommand(*autoCorrect, nullptr, suggestion, [this, cursor, text, suggestion] {
                if (!m_checker)
                    return;
                // The entry is stored first: if that throws, the word in the text stays unchanged.
                m_checker->addAutoCorrect(text, suggestion);
                replaceWord(cursor, suggestion);
            });
        }
        changeAll->setEnabled(!suggestions.isEmpty());
        autoCorrect->setEnabled(!suggestions.isEmpty());
        menu.insertMenu(before, changeAll);
        menu.insertMenu(before, autoCorrect);
    }
    menu.insertSeparator(before);
    addCommand(menu, before, QStringLiteral("Spelling..."), [this, cursor] {
        // The dialog starts its walk at the caret, which may be far from the word clicked, so the
        // caret is first set, without a selection, to the word's start.
        QTextCursor caret = cursor;
        caret.setPosition(cursor.selectionStart());
        m_edit->setTextCursor(caret);
        showSpellingDialog();
    });
    if (before != nullptr)
        menu.insertSeparator(before);
}

SpellingDialog* SpellingDecorator::showSpellingDialog()
{
    // The guarded pointer becomes null when the dialog is deleted, so the next call builds a new
    // one.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return m_dialog;
    }
    m_dialog = new SpellingDialog(*m_edit, m_checker, *m_highlighter);
    m_dialog->show();
    m_dialog->start();
    return m_dialog;
}

} // namespace quillery
