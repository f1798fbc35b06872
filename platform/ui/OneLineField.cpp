#include "OneLineField.h"

#include "LineBreaks.h"

#include <QLineEdit>
#include <QValidator>

namespace quillery {

namespace {

// The field hands every change to its validator, which may rewrite the text
// and move the caret; it never refuses a text.
class OneLineValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        // The text before the caret alone tells where the caret goes. The
        // field never holds a break, so no CR LF straddles the caret.
        const QString beforeCaret = lineBreaksToSpaces(QStringView(input).left(pos));
        input = beforeCaret + lineBreaksToSpaces(QStringView(input).mid(pos));
        pos = int(beforeCaret.size());
        return Acceptable;
    }
};

} // namespace

void keepOnOneLine(QLineEdit& field)
{
    field.setValidator(new OneLineValidator(&field));
    // A text that the validator rewrote counts as unchanged to the field, so
    // that closing the window would not warn about it; what the user typed
    // or pasted is a change all the same.
    QObject::connect(&field, &QLineEdit::textEdited, &field, [&field] { field.setModified(true); });
}

} // namespace quillery
