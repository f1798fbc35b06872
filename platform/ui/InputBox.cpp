#include "InputBox.h"

#include "BoxLooks.h"
#include "OneLineField.h"
#include "ScreenCentred.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace quillery {

namespace {

// The box around one field: `prompt` above it, "OK" (the default button)
// and "Cancel" below. `prepare` sets the field up. The field's text for OK,
// nothing for Cancel or closing.
std::optional<QString> runFieldBox(const QString& caption, const QString& prompt, QWidget* parent,
                                   const std::function<void(QLineEdit&)>& prepare)
{
    ScreenCentred<QDialog> dialog(parent);
    dialog.setWindowTitle(caption);
    // A box is a window of its own: it takes the windows' designed face only
    // when told to.
    dialog.setFont(boxFont());

    auto* label = new QLabel(prompt, &dialog);
    auto* field = new QLineEdit(&dialog);
    prepare(*field);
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
    dialog.setMinimumWidth(qMax(300, widthForTitle(caption)));

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

} // namespace

QString InputBox(const QString& caption, const QString& prompt, const QString& initial,
                 QWidget* parent)
{
    return runFieldBox(caption, prompt, parent,
                       [&](QLineEdit& field) {
                           field.setMaxLength(InputBoxMaxLength);
                           keepOnOneLine(field);
                           field.setText(initial);
                           field.selectAll();
                       })
        .value_or(QString());
}

std::optional<QString> PasswordBox(const QString& caption, const QString& prompt, QWidget* parent)
{
    return runFieldBox(caption, prompt, parent, [](QLineEdit& field) {
        field.setObjectName(QStringLiteral("PasswordField"));
        // Dots on the screen, and nothing that could copy the password out.
        field.setEchoMode(QLineEdit::Password);
        field.setContextMenuPolicy(Qt::NoContextMenu);
    });
}

} // namespace quillery
