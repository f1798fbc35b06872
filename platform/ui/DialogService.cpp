#include "DialogService.h"

#include "InputBox.h"
#include "ScreenCentred.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QVBoxLayout>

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
        ScreenCentred<QDialog> box(QApplication::activeWindow());
        box.setWindowTitle(caption);
        auto* label = new QLabel(prompt, &box);
        auto* field = new QLineEdit(&box);
        field->setObjectName(QStringLiteral("PasswordField"));
        // Dots on the screen, and nothing that could copy the password out.
        field->setEchoMode(QLineEdit::Password);
        field->setContextMenuPolicy(Qt::NoContextMenu);
        label->setBuddy(field);
        auto* buttons = new QDialogButtonBox(&box);
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
        auto* layout = new QVBoxLayout(&box);
        layout->addWidget(label);
        layout->addWidget(field);
        layout->addWidget(buttons);
        box.setMinimumWidth(300);
        if (box.exec() != QDialog::Accepted)
            return std::nullopt;
        return field->text();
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
