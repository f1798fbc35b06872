#include "unit1.h"

#include "FindBox.h"
#include "MinutesSearchWindow.h"
#include "Unit2.h"
#include "Unit3.h"

#include "Application.h"
#include "Clock.h"
#include "DatePatterns.h"
#include "DesignedFonts.h"
#include "DesignedPlace.h"
#include "DialogService.h"
#include "DisplayedLines.h"
#include "ErrorHandler.h"
#include "FirstEvent.h"
#include "LineSelection.h"
#include "LocalLocksNotice.h"
#include "MinutesListing.h"
#include "MinutesText.h"
#include "PrintDialogService.h"
#include "PrinterDevice.h"
#include "PrinterTextOutput.h"
#include "ProgramIcon.h"
#include "ProgramLocation.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

using namespace quillery;

namespace {

// What a comment that `key` starts begins with, or nothing for a key that
// starts none. Tab moves the focus. Alt with a letter belongs to the menu bar
// (with Ctrl as well it is AltGr on Windows keyboards, which types). Delete
// and the zero character (Ctrl+Space, Ctrl+2, Ctrl+@, Ctrl+`) come with a
// text but type nothing: a zero would even end the minutes file for every
// reader. The other control characters (Backspace, Escape, Ctrl with a
// letter) start an empty comment: the file holds text and line ends only.
// Enter starts the comment with its line break.
std::optional<QString> commentStart(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if (modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier))
        return std::nullopt;
    // Ctrl+Insert types nothing but is the view's other copy key; without a
    // selection to copy it starts a comment as Ctrl+C does.
    if (key.matches(QKeySequence::Copy))
        return QString();
    const QString text = key.text();
    if (text.isEmpty() || text == QChar(u'\0') || text == QChar(u'\x7f'))
        return std::nullopt;
    if (text == QChar(u'\r') || text == QChar(u'\n'))
        return text;
    if (text.front().unicode() < 0x20)
        return QString();
    return text;
}

// The view holds a file's lines in paragraphs of about this many characters
// (see forEachShownPiece): few enough for a file of a million lines, short
// enough to be laid out at once wherever the view is scrolled to.
constexpr qsizetype ShownParagraphLength = 4096;

QFont buttonFont()
{
    return designedFont(QStringLiteral("Gill Sans"), 12, true);
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setFont(designedFont(QStringLiteral("MS Sans Serif"), 8));
    // The chooser and the comment window belong to this one and show it too.
    setWindowIcon(programIcon(QStringLiteral("quillview")));
    move(1, 0);
    // A box before the windows would hide what it is about.
    onFirstDrawingDone(*this, [this] { runHandler([this] { ShowLocalLocksNotice(); }); });

    CreateControls();
    CreateMenu();
    // The client area has the designed size and the window follows it: it
    // cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The chooser, shown in FormCreate, makes this window's native window
    // before it is shown. Settled to its final size first, it keeps its
    // designed place as that of its frame; a size that changed only at the
    // first show would make Qt place the client area there instead, and a
    // window manager would put the title bar above the screen.
    layout()->activate();
    FormCreate();
    // The comment window comes after the chooser, hidden until a comment is
    // started.
    Form2 = new TForm2(*this);
    // The finding windows, hidden until "&Find..." or "Find in &All
    // Minutes..." shows them.
    FindBox1 = new FindBox(*this);
    SearchWindow = new MinutesSearchWindow(*this);
    // Last, since it wires the chooser and the other windows too; nothing
    // reaches a window before the event loop runs.
    ConnectEvents();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls()
{
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientArea->setFixedSize(544, 382);
    setCentralWidget(ClientArea);

    Memo1 = place(new QPlainTextEdit(ClientArea), "Memo1", 1, 28, 541, 351);
    wrapLongRunsInLinearTime(*Memo1);
    selectLinesOnTripleClick(*Memo1);
    Memo1->setReadOnly(true);
    Memo1->setFont(designedFont(QStringLiteral("Tahoma"), 9));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the view for the buttons; every other character typed into
    // it starts a comment (see eventFilter).
    Memo1->setTabChangesFocus(true);
    Memo1->setAccessibleName(QStringLiteral("Meeting minutes"));
    Memo1->setAccessibleDescription(
        QStringLiteral("The chosen minutes file, read only. Typing starts a comment on it."));

    Button1 = place(new QPushButton(QStringLiteral("Add Comment..."), ClientArea), "Button1", 1, 1,
                    132, 25);
    Button1->setFont(buttonFont());
    Button3 =
        place(new QPushButton(QStringLiteral("Exit"), ClientArea), "Button3", 137, 1, 111, 25);
    Button3->setFont(buttonFont());

    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, Button3);
}

void TForm1::CreateMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);
    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));

    auto item = [this](const char* name, const QString& caption, const QKeySequence& shortcut) {
        QAction* action = File1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        return action;
    };
    AddComment1 =
        item("AddComment1", QStringLiteral("&Add Comment..."), QKeySequence(Qt::CTRL | Qt::Key_A));
    Open1 = item("Open1", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    RefreshPage1 =
        item("RefreshPage1", QStringLiteral("&Refresh..."), QKeySequence(Qt::CTRL | Qt::Key_R));
    // The finding items stand apart after the file's own commands. Keys
    // bound to items are commands in the view (see eventFilter), so Ctrl+F
    // and Ctrl+Shift+F never start a comment.
    File1->addSeparator();
    Find1 = item("Find1", QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F));
    FindInAllMinutes1 = item("FindInAllMinutes1", QStringLiteral("Find in &All Minutes..."),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    File1->addSeparator();
    Print1 = item("Print1", QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    Exit1 = item("Exit1", QStringLiteral("&Exit"), QKeySequence());

    FindNextKey = new QAction(this);
    FindNextKey->setObjectName(QStringLiteral("FindNextKey"));
    FindNextKey->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(FindNextKey);
    FindPreviousKey = new QAction(this);
    FindPreviousKey->setObjectName(QStringLiteral("FindPreviousKey"));
    FindPreviousKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    addAction(FindPreviousKey);
}

void TForm1::ConnectEvents()
{
    connectHandler(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connectHandler(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connectHandler(AddComment1, &QAction::triggered, this, &TForm1::AddComment1Click);
    connectHandler(Open1, &QAction::triggered, this, &TForm1::Open1Click);
    connectHandler(RefreshPage1, &QAction::triggered, this, &TForm1::RefreshPage1Click);
    connectHandler(Print1, &QAction::triggered, this, &TForm1::Print1Click);
    connectHandler(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(Form3, &TForm3::chosen, this,
            [this](const QString& path) { runHandler([&] { LoadChosenFile(path); }); });
    connect(Form3, &TForm3::todayMissing, this,
            [this](const QString& path) { CurrentMinutesPath = path; });
    connectHandler(Form2, &TForm2::commentAdded, this, &TForm1::RefreshPage1Click);
    connectHandler(Find1, &QAction::triggered, this, &TForm1::Find1Click);
    connectHandler(FindInAllMinutes1, &QAction::triggered, this, &TForm1::FindInAllMinutes1Click);
    auto findInView = [this](SearchDirection direction) {
        return [this, direction] { runHandler([&] { FindInView(direction); }); };
    };
    connect(FindNextKey, &QAction::triggered, this, findInView(SearchDirection::Forward));
    connect(FindPreviousKey, &QAction::triggered, this, findInView(SearchDirection::Backward));
    connect(FindBox1, &FindBox::findNext, this, findInView(SearchDirection::Forward));
    connect(FindBox1, &FindBox::findPrevious, this, findInView(SearchDirection::Backward));
    // F3 and Shift+F3 work with the box in front too.
    FindBox1->addAction(FindNextKey);
    FindBox1->addAction(FindPreviousKey);
    connect(SearchWindow, &MinutesSearchWindow::chosen, this,
            [this](const QString& path, const SearchTerms& terms) {
                runHandler([&] { ShowFoundFile(path, terms); });
            });
    Memo1->installEventFilter(this);
}

void TForm1::FormCreate()
{
    setWindowTitle(QStringLiteral("Meeting Minutes for ") +
                   formatLongDate(currentDateTime().date()));
    Form3 = new TForm3(*this);
    Form3->ShowEntries(chooserList(programFolder()));
    Form3->show();
    Form3->raise();
    Form3->ListBox1->setCurrentRow(0);
    Form3->Button1->setFocus();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The chooser was shown first, while this window was made; a window
    // manager then puts this window, which comes up after it, in front of it
    // and gives it the keyboard, so that Enter meant for "OK" would start a
    // comment. Once this window is on the screen, the chooser comes to the
    // front with the keyboard. Not on a show after being minimized.
    if (!event->spontaneous() && !m_shownOnce) {
        m_shownOnce = true;
        QMetaObject::invokeMethod(this, &TForm1::BringChooserToFront, Qt::QueuedConnection);
    }
}

void TForm1::BringChooserToFront()
{
    if (!Form3->isVisible())
        return;
    Form3->raise();
    Form3->activateWindow();
}

void TForm1::ShowText(const QByteArray& bytes)
{
    // The text goes into the view in one edit, piece by piece, so that a big
    // file's text is not held twice beside its bytes; the view shows it
    // once all of it is in.
    Memo1->clear();
    QTextDocument* document = Memo1->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    forEachShownPiece(bytes, ShownParagraphLength,
                      [&cursor](QString&& piece) { cursor.insertText(piece); });
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->ensureCursorVisible();
}

void TForm1::LoadChosenFile(const QString& path)
{
    CurrentMinutesPath = path;
    ShowText(readMinutesBytes(CurrentMinutesPath));
    show();
    raise();
    activateWindow();
}

void TForm1::RefreshPage1Click()
{
    Memo1->clear();
    ShowText(readMinutesBytes(CurrentMinutesPath));
}

void TForm1::Open1Click()
{
    Memo1->clear();
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}

void TForm1::ShowCommentWindow(const QString& start)
{
    Form2->Memo1->clear();
    if (!start.isEmpty()) {
        Form2->Memo1->setPlainText(start);
        Form2->Memo1->moveCursor(QTextCursor::End);
    }
    Form2->MinutesPath = CurrentMinutesPath;
    Form2->ShowModal();
}

void TForm1::Button1Click()
{
    ShowCommentWindow(QString());
}

void TForm1::AddComment1Click()
{
    ShowCommentWindow(QString());
}

void TForm1::Memo1KeyPress(const QString& key)
{
    ShowCommentWindow(key);
}

void TForm1::Print1Click()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printDialogs().printDialog(*m_printer))
        return;
    PrintView(*m_printer);
}

void TForm1::PrintView(QPrinter& printer)
{
    PrinterDevice device(printer, Memo1->font());
    PrinterTextOutput output(device);
    forEachDisplayedLine(*Memo1, [&output](QString&& line) { output.writeLine(line); });
    output.close();
}

void TForm1::ShowLocalLocksNotice()
{
    const std::optional<LocalLocksNotice> notice = LocalLocksNotice::forFolder(programFolder());
    if (!notice)
        return;
    const bool ticked =
        dialogs().showMessageWithCheckBox(MessageKind::Information, applicationTitle(),
                                          notice->text(), LocalLocksNotice::checkBoxText());
    // The box had the keyboard, which goes back to the chooser while it is
    // open, as at a start without the box; without a window manager nothing
    // would get it back.
    activateWindow();
    BringChooserToFront();
    if (ticked)
        notice->silence();
}

void TForm1::Find1Click()
{
    FindBox1->showBeside(*Memo1);
}

void TForm1::FindInAllMinutes1Click()
{
    // The files that the chooser lists, as it names them; a search still
    // running goes on over the files it started with.
    if (!SearchWindow->isSearching()) {
        QStringList names = Form3->entries();
        if (!names.isEmpty() && names.first() == TodayItem)
            names.removeFirst();
        sortNewestFirst(names, currentDateTime().date());
        const QString folder = programFolder();
        for (QString& name : names)
            name.prepend(folder);
        SearchWindow->MinutesFiles = names;
    }
    SearchWindow->showBeside(*Memo1);
}

void TForm1::FindInView(SearchDirection direction)
{
    const SearchTerms terms = FindBox1->terms();
    if (terms.words.isEmpty()) {
        Find1Click();
        return;
    }
    const ViewHit hit = findInDocument(*Memo1->document(), Memo1->textCursor(), terms, direction);
    if (!hit.found()) {
        FindBox1->showStatus(QStringLiteral("Not found"));
        return;
    }
    Memo1->setTextCursor(hit.cursor);
    Memo1->ensureCursorVisible();
    FindBox1->showStatus(hit.wrapped ? QStringLiteral("Passed the end of the file") : QString());
}

void TForm1::ShowFoundFile(const QString& path, const SearchTerms& terms)
{
    LoadChosenFile(path);
    FindBox1->setTerms(terms);
    FindInView(SearchDirection::Forward);
}

void TForm1::Button3Click()
{
    QCoreApplication::quit();
}

void TForm1::Exit1Click()
{
    QCoreApplication::quit();
}

void TForm1::FormClose()
{
    QCoreApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    event->accept();
    runHandler([this] { FormClose(); });
}

bool TForm1::isMenuShortcut(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (const QAction* action : File1->actions()) {
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed)
            return true;
    }
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Memo1)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The view would take Ctrl+A (select all) for itself; the menu's
        // shortcuts win.
        if (isMenuShortcut(*static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        // The view's context menu offers Copy for a selection; its keys do
        // that too.
        if (key.matches(QKeySequence::Copy) && Memo1->textCursor().hasSelection()) {
            Memo1->copy();
            return true;
        }
        // Ctrl+End and Ctrl+Home go to the end and the start of the view, as
        // End and Home do; the read-only view itself moves only for those.
        if (key.modifiers() == Qt::ControlModifier &&
            (key.key() == Qt::Key_End || key.key() == Qt::Key_Home)) {
            Memo1->verticalScrollBar()->triggerAction(key.key() == Qt::Key_End
                                                          ? QAbstractSlider::SliderToMaximum
                                                          : QAbstractSlider::SliderToMinimum);
            return true;
        }
        // Only a key typed into the view starts a comment, not the repeats
        // of one held down since before the view had the keyboard: Enter
        // held a moment on the chooser's "OK" repeats while a big file is
        // read, and the repeats would reach the view once it shows. A key
        // held in the view repeats into the comment box, which has the
        // keyboard by then.
        if (key.isAutoRepeat())
            return true;
        // Keys that type a character, printable or control, start a comment;
        // the others go on as in any window (arrows and page keys move
        // through the view).
        if (const std::optional<QString> start = commentStart(key)) {
            runHandler([this, typed = *start] { Memo1KeyPress(typed); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
