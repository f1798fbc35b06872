/*
 * Walks through the marked words of a text edit and applies the user's choice to each. start()
 * sets the cursors that bound the walk, findNext() looks for the next mark and passes it to
 * showWord() or, with none left, to finish(). A button reaches execute(), which checks that the
 * word still stands, acts on it, records an undo step and calls findNext() again. Places are held
 * as text cursors, not numbers, so that they follow edits by the dialog and by the user. The walk
 * makes up to two passes, with m_wrapped telling which one is under way.
 */
#include "SpellingDialog.h"

#include "ErrorHandler.h"
#include "SpellingHighlighter.h"
#include "WordSplitter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMoveEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <optional>

namespace quillery {

namespace {

const QString CompleteNotice = QStringLiteral("The spelling check is complete.");

// The dialog opens where the user last put it during this run.
std::optional<QPoint>& lastPosition()
{
    static std::optional<QPoint> position;
    return position;
}

// A place in the text that stays before what is inserted at it, as a
// replaced word's start does.
QTextCursor cursorAt(QTextDocument* document, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    // By default a cursor moves behind text inserted at its position, which would put a replaced
    // word's start after the new word.
    cursor.setKeepPositionOnInsert(true);
    return cursor;
}

bool endsSentence(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

// The sentence of `text` around [start, end), as rich text with the word
// in red.
QString sentenceAround(const QString& text, qsizetype start, qsizetype end)
{
    qsizetype from = start;
    // Going back, a mark ends a sentence only if white space follows it, so the point in "3.14"
    // does not cut the sentence.
    while (from > 0 &&
           !(endsSentence(text[from - 1]) && from < text.size() && text[from].isSpace()))
        --from;
    while (from < start && text[from].isSpace())
        ++from;
    qsizetype to = end;
    while (to < text.size() && !endsSentence(text[to]))
        ++to;
    if (to < text.size())
        ++to;
    return text.mid(from, start - from).toHtmlEscaped() +
           QStringLiteral("<span style=\"color:#ff0000; font-weight:bold\">") +
           text.mid(start, end - start).toHtmlEscaped() + QStringLiteral("</span>") +
           text.mid(end, to - end).toHtmlEscaped();
}

} // namespace

SpellingDialog::SpellingDialog(QTextEdit& edit, SpellChecker* checker,
                               SpellingHighlighter& highlighter)
    : QDialog(edit.window())
    , m_edit(&edit)
    , m_checker(checker)
    , m_highlighter(&highlighter)
{
    setObjectName(QStringLiteral("SpellingDialog"));
    setWindowTitle(QStringLiteral("Spelling"));
    setModal(false);
    // Closing destroys the dialog, and guarded pointers to it become null.
    setAttribute(Qt::WA_DeleteOnClose);

    m_kindLabel = new QLabel(QStringLiteral("Not in Dictionary:"), this);
    m_sentence = new QTextEdit(this);
    m_sentence->setReadOnly(true);
    m_sentence->setFixedHeight(60);
    m_changeTo = new QLineEdit(this);
    auto* changeToLabel = new QLabel(QStringLiteral("Change To:"), this);
    changeToLabel->setBuddy(m_changeTo);
    m_suggestions = new QListWidget(this);
    auto* suggestionsLabel = new QLabel(QStringLiteral("Suggestions:"), this);
    suggestionsLabel->setBuddy(m_suggestions);

    // The order must match the Command enum: the index of a caption is both the command its button
    // runs and the index button() uses.
    const char* const captions[] = {"Ignore", "Ignore All",  "Change", "Change All",
                                    "Add",    "AutoCorrect", "Undo",   "Close"};
    auto* buttons = new QVBoxLayout;
    for (int i = 0; i < 8; ++i) {
        m_buttons[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        // Push buttons in a QDialog are auto-default, so otherwise Enter in the "Change To" field
        // would press one of them.
        m_buttons[i]->setAutoDefault(false);
        buttons->addWidget(m_buttons[i]);
        if (i == 5)
            buttons->addSpacing(8);
    }
    buttons->addStretch();

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_kindLabel, 0, 0, 1, 2);
    layout->addWidget(m_sentence, 1, 0, 1, 2);
    layout->addWidget(changeToLabel, 2, 0);
    layout->addWidget(m_changeTo, 2, 1);
    layout->addWidget(suggestionsLabel, 3, 0, 1, 2);
    layout->addWidget(m_suggestions, 4, 0, 1, 2);
    layout->addLayout(buttons, 0, 2, 5, 1);

    for (int i = 0; i < 8; ++i) {
        const auto command = Command(i);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, command] { run(command); });
    }
    // Choosing a suggestion copies it to the "Change To" field, whose change signal in turn
    // refreshes the buttons.
    connect(m_suggestions, &QListWidget::currentTextChanged, m_changeTo, &QLineEdit::setText);
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, [this] { run(Command::Change); });
    connect(m_changeTo, &QLineEdit::textChanged, this, &SpellingDialog::updateButtons);

    // Empty until a visible dialog has been moved during this run; the placement is then left to
    // Qt.
    if (const auto& position = lastPosition())
        move(*position);
}

SpellingDialog::~SpellingDialog() = default;

QPushButton* SpellingDialog::button(Command command) const
{
    return m_buttons[int(command)];
}

QString SpellingDialog::currentWord() const
{
    return m_word;
}

QString SpellingDialog::sentence() const
{
    return m_sentence->toPlainText();
}

void SpellingDialog::moveEvent(QMoveEvent* event)
{
    if (isVisible())
        lastPosition() = pos();
    QDialog::moveEvent(event);
}

// Sets three cursors: m_original for the caret to restore, m_next for the search, and m_begin for
// the end of the second pass. With the caret at offset 7 of a block at 40, inside a word that
// starts at offset 5, the walk begins at 45.
void SpellingDialog::start()
{
    QTextDocument* document = m_edit->document();
    const QTextCursor caret = m_edit->textCursor();
    m_original = cursorAt(document, caret.position());
    // The walk begins with the word the caret is in.
    int begin = caret.selectionStart();
    const QTextBlock block = caret.block();
    const QList<TextToken> tokens = splitWords(block.text());
    const qsizetype index = tokenAt(tokens, begin - block.position());
    if (index >= 0)
        begin = block.position() + int(tokens[index].start);
    m_next = cursorAt(document, begin);
    m_begin = cursorAt(document, begin);
    findNext();
}

// The first pass covers m_next to the end of the text, the second covers 0 up to m_begin. A walk
// begun at 45 searches from 45 on and then 0 to 44; one begun at 0 needs no second pass.
void SpellingDialog::findNext()
{
    QTextDocument* document = m_edit->document();
    for (;;) {
        const int from = m_next.position();
        const int limit = m_wrapped ? m_begin.position() : document->characterCount();
        for (QTextBlock block = document->findBlock(from);
             block.isValid() && block.position() < limit; block = block.next()) {
            // Passing false includes the word still being typed, which the live marks leave out.
            for (const Misspelling& mark : m_highlighter->marksFor(block, false)) {
                const int at = block.position() + int(mark.start);
                // The block holding the starting point may have marks before it, which this pass
                // does not cover.
                if (at < from)
                    continue;
                if (at >= limit)
                    break;
                QTextCursor word(document);
                word.setPosition(at);
                word.setPosition(at + int(mark.length), QTextCursor::KeepAnchor);
                showWord(word, mark.kind);
                return;
            }
        }
        if (!m_wrapped && m_begin.position() > 0) {
            m_wrapped = true;
            m_next.setPosition(0);
            continue;
        }
        finish();
        return;
    }
}

void SpellingDialog::showWord(const QTextCursor& word, Misspelling::Kind kind)
{
    // The word and its kind are set before the fields are filled, because their change signals run
    // updateButtons(), which reads both.
    m_current = word;
    m_word = word.selectedText();
    m_kind = kind;
    // The search stays at the start of this word, not behind it. A command that settles the word
    // makes its mark vanish, and the next search moves on by itself.
    m_next.setPosition(word.selectionStart());

    const QTextBlock block = word.block();
    m_kindLabel->setText(kind == Misspelling::Kind::Repeated
                             ? QStringLiteral("Repeated Word:")
                             : QStringLiteral("Not in Dictionary:"));
    m_sentence->setHtml(sentenceAround(block.text(), word.selectionStart() - block.position(),
                                       word.selectionEnd() - block.position()));
    const QStringList suggestions = kind == Misspelling::Kind::Unknown && m_checker
                                        ? m_checker->suggestions(m_word)
                                        : QStringList();
    m_suggestions->clear();
    m_suggestions->addItems(suggestions);
    if (!suggestions.isEmpty())
        m_suggestions->setCurrentRow(0);
    // Without suggestions an unknown word is offered for editing as it stands. A repeated word
    // leaves the field empty, since changing it means deleting it.
    m_changeTo->setText(suggestions.isEmpty() && kind == Misspelling::Kind::Unknown
                            ? m_word
                            : suggestions.value(0));

    // The word stands selected in the box, so the user sees where it is.
    m_edit->setTextCursor(word);
    m_edit->ensureCursorVisible();
    // Called directly too, because setting a field to the text it already holds sends no signal.
    updateButtons();
}

void SpellingDialog::updateButtons()
{
    const bool active = !m_finished && !m_word.isEmpty();
    const bool unknown = active && m_kind == Misspelling::Kind::Unknown;
    const QString changeTo = m_changeTo->text();
    button(Command::Ignore)->setEnabled(active);
    button(Command::IgnoreAll)->setEnabled(unknown);
    // An empty field is accepted for a repeated word, where Change deletes it, but not for an
    // unknown one.
    button(Command::Change)->setEnabled(active && (!unknown || !changeTo.isEmpty()));
    button(Command::ChangeAll)->setEnabled(unknown && !changeTo.isEmpty());
    button(Command::Add)->setEnabled(unknown);
    button(Command::AutoCorrect)->setEnabled(unknown && !changeTo.isEmpty() && changeTo != m_word);
    button(Command::Undo)->setEnabled(!m_undo.isEmpty());
}

void SpellingDialog::finish()
{
    // The state is cleared before the notice and the close, so a word command that still arrives
    // finds no word and returns.
    m_finished = true;
    m_word.clear();
    m_current = QTextCursor();
    updateButtons();
    showNotice(CompleteNotice);
    accept();
}

// Accepting and rejecting both end here, so the caret is restored however the user closes the
// dialog. If start() never ran, m_original is null and the caret stays.
void SpellingDialog::done(int result)
{
    // The caret goes back to where it was when the dialog opened.
    if (!m_original.isNull()) {
        // A fresh cursor is used because m_original keeps its position on insertion, which the
        // caret of a box being typed in must not do.
        QTextCursor caret(m_edit->document());
        caret.setPosition(m_original.position());
        m_edit->setTextCursor(caret);
    }
    QDialog::done(result);
}

// m_current follows edits: deleting the word collapses the selection, and typing inside it makes
// the text differ from m_word.
bool SpellingDialog::currentStillThere() const
{
    return m_current.hasSelection() && m_current.selectedText() == m_word;
}

void SpellingDialog::run(Command command)
{
    runHandler([&] { execute(command); });
}

void SpellingDialog::execute(Command command)
{
    // Close and Undo come before the checks below because neither needs a word on show.
    if (command == Command::Close) {
        reject();
        return;
    }
    if (command == Command::Undo) {
        undo();
        return;
    }
    // Testing the button holds direct calls of run(), such as a double-click on a suggestion, to
    // the same conditions as a click.
    if (m_finished || m_word.isEmpty() || !button(command)->isEnabled())
        return;
    // The user may have edited the word since it was shown.
    if (!currentStillThere()) {
        findNext();
        return;
    }
    SpellChecker* checker = m_checker;
    if (checker == nullptr)
        return;
    // Built before the command runs, while m_current still marks the old word.
    UndoStep step{command, m_word, cursorAt(m_edit->document(), m_current.selectionStart()), {}};
    const QString changeTo = m_kind == Misspelling::Kind::Repeated ? QString() : m_changeTo->text();
    switch (command) {
    case Command::Ignore:
        m_highlighter->ignoreOccurrence(m_current);
        // An ignored occurrence stays as it is in the text, so the search goes on behind it.
        m_next.setPosition(m_current.selectionEnd());
        break;
    case Command::IgnoreAll:
        checker->ignoreAll(m_word);
        break;
    case Command::Add:
        checker->addToDictionary(m_word);
        break;
    case Command::AutoCorrect:
        // The step keeps AutoCorrect as its command, so Undo removes the list entry as well as
        // reverting the replacement made by the next case.
        checker->addAutoCorrect(m_word, changeTo);
        [[fallthrough]];
    case Command::Change: {
        step.edits.append(replaceWord(m_current, changeTo));
        // The new word is checked in its turn.
        m_next.setPosition(step.edits.constLast().inserted.selectionStart());
        break;
    }
    case Command::ChangeAll:
        // All the replacements go into one step, so a single Undo reverts them together.
        step.edits = replaceWordEverywhere(*m_edit->document(), m_word, changeTo,
                                           splitRules(checker->options()));
        break;
    case Command::Undo:
    case Command::Close:
        break;
    }
    // Reached only if the command did not throw, so a failed one leaves no step. It must come
    // before findNext(), which enables the Undo button according to this list.
    m_undo.append(step);
    findNext();
}

void SpellingDialog::undo()
{
    if (m_undo.isEmpty())
        return;
    const UndoStep step = m_undo.takeLast();
    SpellChecker* checker = m_checker;
    // Text edits are reverted even when the checker is gone; the switch below then only takes back
    // what the checker was told.
    revertReplacements(step.edits);
    if (checker != nullptr) {
        switch (step.command) {
        case Command::IgnoreAll:
            checker->forgetIgnored(step.word);
            break;
        case Command::Add:
            checker->removeFromDictionary(step.word);
            break;
        case Command::AutoCorrect:
            checker->removeAutoCorrect(step.word);
            break;
        default:
            break;
        }
    }
    if (step.command == Command::Ignore) {
        // Ignoring was recorded in the highlighter as a selection, so the same range is rebuilt
        // from start and length: "teh" at 20 gives 20 to 23.
        QTextCursor word = step.wordStart;
        word.setPosition(step.wordStart.position() + int(step.word.size()),
                         QTextCursor::KeepAnchor);
        m_highlighter->forgetIgnoredOccurrence(word);
    }
    // Back to the word the step was about; a word before the start of the
    // walk was found after it went round.
    m_wrapped = step.wordStart.position() < m_begin.position();
    m_next.setPosition(step.wordStart.position());
    findNext();
}

} // namespace quillery
