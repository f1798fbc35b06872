#include "Unit2.h"

#include "CommentBlock.h"
#include "DesignedFonts.h"
#include "DisplayedLines.h"
#include "ErrorHandler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

#include <memory>

using namespace quillery;

TForm2::TForm2(QWidget& owner)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Add Comment"));
    setFont(designedFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(436, 242);
    move(45, 79);

    const QFont tahoma = designedFont(QStringLiteral("Tahoma"), 9);
    StaticText1 = new QLabel(
        QStringLiteral("Please type the text of your comment and when finished, click done."),
        this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(10, 6, 386, 18);
    StaticText1->setFont(tahoma);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    wrapLongRunsInLinearTime(*Memo1);
    Memo1->setGeometry(8, 32, 417, 145);
    Memo1->setFont(tahoma);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Enter starts a new line in the box; Tab moves on to "Done".
    Memo1->setTabChangesFocus(true);
    Memo1->setAccessibleName(QStringLiteral("Comment"));
    Memo1->setAccessibleDescription(QStringLiteral(
        "Added to the end of the minutes file when Done is pressed. Enter starts a new line."));
    StaticText1->setBuddy(Memo1);

    Button1 = new QPushButton(QStringLiteral("Done"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(352, 200, 75, 25);
    // Not the default button: Enter in the box never presses it.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);

    setTabOrder(Memo1, Button1);

    connectHandler(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

TForm2::~TForm2() = default;

void TForm2::Button1Click()
{
    appendCommentBlock(MinutesPath, displayedLines(*Memo1));
    accept();
    emit commentAdded();
}

void TForm2::ShowModal()
{
    // A modal window shuts the others out as it is shown, before the window
    // system has moved the keyboard to it: until then keys still go to the
    // main window, where Qt would drop them. So the window starts modal to
    // its own window alone (no window it belongs to, so it blocks none) and
    // takes the keys that reach the others; once it has the keyboard, it
    // belongs to its window again and shuts it and the chooser out.
    setWindowModality(Qt::WindowModal);
    create();
    windowHandle()->setTransientParent(nullptr);
    m_takingKeys = true;
    qApp->installEventFilter(this);
    exec();
    StopTakingKeys();
}

void TForm2::StopTakingKeys()
{
    if (!m_takingKeys)
        return;
    m_takingKeys = false;
    qApp->removeEventFilter(this);
    QWindow* own = windowHandle();
    own->setTransientParent(parentWidget()->window()->windowHandle());
    // Qt settles which windows a modal window blocks when it is shown, and
    // again for a window whose transient parent is set: setting each shown
    // window's own again makes it settle that now.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window != own)
            window->setTransientParent(window->transientParent());
    }
}

bool TForm2::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        StopTakingKeys();
    return QDialog::event(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!m_takingKeys || widget == nullptr || widget->window() == this)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const std::unique_ptr<QEvent> key(event->clone());
        QCoreApplication::sendEvent(Memo1, key.get());
        return true;
    }
    case QEvent::ShortcutOverride:
        // The key goes to the box, not to the main window's menu.
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        // The other windows are shut out already, as they will be once this
        // one has the keyboard.
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TForm2::FormShow()
{
    // The window is reused, so without this the focus would still be on Done when it opens again.
    if (isVisible())
        Memo1->setFocus();
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // The window has no Cancel: Escape does not throw the comment away.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Returning here keeps the key from QDialog, which would reject the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
