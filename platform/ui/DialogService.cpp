#include "DialogService.h"

#include "BoxLooks.h"
#include "InputBox.h"
#include "ScreenCentred.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace quillery {

namespace {

// A message box in the boxes' face, never narrower than its title needs. Qt
// works the box's size out anew whenever it is shown, its layout changes or
// its font or style does, from the title in a plain font with little room
// for the frame's buttons, which cuts a short message's title; the box is
// widened after each time.
class MessageBox : public QMessageBox {
public:
    MessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
               QWidget* parent)
        : QMessageBox(icon, caption, text, buttons, parent)
    {
        setFont(boxFont());
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            widenForTitle();
        return handled;
    }

    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        widenForTitle();
    }

    void changeEvent(QEvent* event) override
    {
        QMessageBox::changeEvent(event);
        widenForTitle();
    }

private:
    void widenForTitle()
    {
        int wanted = widthForTitle(windowTitle());
        if (const QScreen* shown = screen())
            wanted = qMin(wanted, shown->availableGeometry().width());
        if (width() < wanted)
            setFixedWidth(wanted);
    }
};

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Notice:
        break;
    }
    return QMessageBox::NoIcon;
}

// The real dialogs, parented to the active window so that they stay on top of
// the program and are modal to it. Message and input boxes stand in the middle
// of the screen, where the user looks for them, not over that window.
class QtDialogService final : public DialogService {
public:
    void showMessage(MessageKind kind, const QString& caption, const QString& text) override
    {
        ScreenCentred<MessageBox> box(iconOf(kind), caption, text, QMessageBox::Ok,
                                      QApplication::activeWindow());
        box.exec();
    }

    bool showMessageWithCheckBox(MessageKind kind, const QString& caption, const QString& text,
                                 const QString& checkBox) override
    {
        ScreenCentred<MessageBox> box(iconOf(kind), caption, text, QMessageBox::Ok,
                                      QApplication::activeWindow());
        // The box owns its check box.
        auto* tick = new QCheckBox(checkBox);
        box.setCheckBox(tick);
        box.exec();
        return tick->isChecked();
    }

    bool askYesNo(const QString& caption, const QString& text) override
    {
        ScreenCentred<MessageBox> box(QMessageBox::Question, caption, text,
                                      QMessageBox::Yes | QMessageBox::No,
                                      QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    QString inputBox(const QString& caption, const QString& prompt, const QString& initial) override
    {
        return InputBox(caption, prompt, initial, QApplication::activeWindow());
    }

    std::optional<QString> passwordBox(const QString& caption, const QString& prompt) override
    {
        return PasswordBox(caption, prompt, QApplication::activeWindow());
    }

    std::optional<QString> chooseFolder(const QString& title) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // The picker opens at the top of the file system with nothing
        // selected, so that no folder is offered by default.
        dialog.setDirectory(QDir::rootPath());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(chosen.first());
    }
};

QtDialogService g_qtDialogs;
DialogService* g_dialogs = &g_qtDialogs;

} // namespace

DialogService& dialogs()
{
    return *g_dialogs;
}

ScopedDialogService::ScopedDialogService(DialogService& service)
    : m_previous(std::exchange(g_dialogs, &service))
{
}

ScopedDialogService::~ScopedDialogService()
{
    g_dialogs = m_previous;
}

} // namespace quillery
