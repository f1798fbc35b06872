#pragma once

#include "MinutesSearch.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The box "Find": the words to look for in the view, "Match case", and
// buttons for the next and the previous hit. Not modal; it stays beside the
// main window, which does the searching when told through the signals.
// Escape and "Close" hide it; it keeps the words last searched.
class FindBox : public QDialog {
    Q_OBJECT

public:
    // Creates the box, hidden, belonging to the window `owner`.
    explicit FindBox(QWidget& owner);
    ~FindBox() override;

    QLineEdit* WordsEdit;
    QCheckBox* MatchCase;
    QLabel* Status;
    QPushButton* FindNextButton;
    QPushButton* FindPreviousButton;
    QPushButton* CloseButton;

    // The words and "Match case" as the box holds them.
    [[nodiscard]] quillery::SearchTerms terms() const;
    void setTerms(const quillery::SearchTerms& terms);
    // Shows `message` ("Not found", ...) under the words; empty for none.
    void showStatus(const QString& message);
    // Shows the box next to `view`'s window, in front, with the words
    // selected and the keyboard in the field.
    void showBeside(const QWidget& view);

signals:
    void findNext();
    void findPrevious();
};
