/*
 * Builds a small dialog that collects search words and a case flag but does no searching itself.
 * Clicks on the two search buttons go out as findNext and findPrevious; a receiver can read
 * terms() and answer through showStatus(). Closing goes through reject(), which hides the dialog
 * without destroying its fields, so the words are still there at the next showBeside().
 */
#include "FindBox.h"

#include "DesignedFonts.h"
#include "OneLineField.h"
#include "PlaceBeside.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace quillery;

FindBox::FindBox(QWidget& owner)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FindBox"));
    setWindowTitle(QStringLiteral("Find"));
    setFont(designedFont(QStringLiteral("MS Sans Serif"), 8));
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    WordsEdit = new QLineEdit(this);
    WordsEdit->setObjectName(QStringLiteral("WordsEdit"));
    keepOnOneLine(*WordsEdit);
    label->setBuddy(WordsEdit);
    MatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));

    FindNextButton = new QPushButton(QStringLiteral("Find Next"), this);
    FindNextButton->setObjectName(QStringLiteral("FindNextButton"));
    FindNextButton->setDefault(true);
    FindPreviousButton = new QPushButton(QStringLiteral("Find Previous"), this);
    FindPreviousButton->setObjectName(QStringLiteral("FindPreviousButton"));
    // Buttons in a dialog are auto-default unless told otherwise, and one that has the focus would
    // then take Enter for itself. With this off here and on "Close", Enter keeps pressing "Find
    // Next".
    FindPreviousButton->setAutoDefault(false);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(WordsEdit, 0, 1);
    grid->addWidget(MatchCase, 1, 1);
    grid->addWidget(Status, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindNextButton);
    buttons->addWidget(FindPreviousButton);
    buttons->addWidget(CloseButton);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);
    grid->setColumnMinimumWidth(1, 180);
    // The layout holds the box at its size hint: the user cannot resize it, and a long status text
    // widens it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(FindNextButton, &QPushButton::clicked, this, &FindBox::findNext);
    connect(FindPreviousButton, &QPushButton::clicked, this, &FindBox::findPrevious);
    connect(CloseButton, &QPushButton::clicked, this, &FindBox::reject);
    // Other words, another hit: the message of the last search goes.
    connect(WordsEdit, &QLineEdit::textEdited, this, [this] { showStatus(QString()); });
}

FindBox::~FindBox() = default;

SearchTerms FindBox::terms() const
{
    return {WordsEdit->text(), MatchCase->isChecked()};
}

void FindBox::setTerms(const SearchTerms& terms)
{
    // setText() does not emit textEdited, so filling the field from code leaves the status message
    // alone.
    WordsEdit->setText(terms.words);
    MatchCase->setChecked(terms.matchCase);
}

void FindBox::showStatus(const QString& message)
{
    Status->setText(message);
}

void FindBox::showBeside(const QWidget& view)
{
    // A box already on screen keeps its message and its place. For a hidden one, adjustSize() has
    // to come before placeBeside(), which works from the window's current size.
    if (!isVisible()) {
        showStatus(QString());
        adjustSize();
        placeBeside(*this, view);
    }
    show();
    raise();
    activateWindow();
    WordsEdit->selectAll();
    WordsEdit->setFocus();
}
