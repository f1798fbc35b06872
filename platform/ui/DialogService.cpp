#include "DialogService.h"

#include "InputBox.h"
#include "ScreenCentred.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>

namespace quillery {

namespace {

// The real dialogs, parented to the active window so that they stay on top of
// the program and are modal to it. Message and input boxes stand in the middle
// of the screen, where the user looks for them, not over that window.
class QtDialogService final : public DialogService {
public:
    void showMessage(MessageKind kind, const QString& caption, const QString& text) override
    {
        ScreenCentred<QMessageBox> box(
            kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, caption, text,
            QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

    bool askYesNo(const QString& caption, const QString& text) override
    {
        ScreenCentred<QMessageBox> box(QMessageBox::Question, caption, text,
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

    bool printDialog(QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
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
