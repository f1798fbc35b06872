#include "InputBox.h"

#include "OneLineField.h"
#include "ScreenCentred.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillery {

QString InputBox(const QString& caption, const QString& prompt, const QString& initial,
                 QWidget* parent)
{
    ScreenCentred<QDialog> dialog(parent);
    dialog.setWindowTitle(caption);

    auto* label = new QLabel(prompt, &dialog);
    auto* field = new QLineEdit(&dialog);
    field->setMaxLength(InputBoxMaxLength);
    keepOnOneLine(*field);
    field->setText(initial);
    field->selectAll();
    label->setBuddy(field);

    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(300);

    if (dialog.exec() != QDialog::Accepted)
        return {};
    return field->text();
}

} // namespace quillery
