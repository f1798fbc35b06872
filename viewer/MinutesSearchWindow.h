#pragma once

#include "FolderSearch.h"
#include "MinutesSearch.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The window "Find in All Minutes": the words, "Match case", "Find" and
// "Stop", the progress of the search, and one row for each file that holds
// the words (its name, the number of hits and the first matching line) or
// that could not be read (the reason instead of a number). Not modal. A row
// chosen (double click, Enter) is reported through chosen().
class MinutesSearchWindow : public QDialog {
    Q_OBJECT

public:
    // Creates the window, hidden, belonging to the window `owner`.
    explicit MinutesSearchWindow(QWidget& owner);
    ~MinutesSearchWindow() override;

    QLineEdit* WordsEdit;
    QCheckBox* MatchCase;
    QPushButton* FindButton;
    QPushButton* StopButton;
    QLabel* Progress;
    QTreeWidget* Results;

    // The files that "Find" searches, full paths in the order of the rows
    // (newest day first); the main window sets them before each showing.
    QStringList MinutesFiles;

    // "Find": a new search of MinutesFiles for the words, the old rows gone.
    void FindButtonClick();
    // "Stop": ends the running search; the rows found so far stay.
    void StopButtonClick();
    // A row chosen: reports chosen() for its file, unless it could not be
    // read.
    void ChooseRow(const QTreeWidgetItem* row);

    // Shows the window next to `view`'s window, in front, with the words
    // selected and the keyboard in the field.
    void showBeside(const QWidget& view);

    [[nodiscard]] bool isSearching() const { return m_search.isRunning(); }

signals:
    // `path` is to be shown in the view with its first hit of `terms`.
    void chosen(const QString& path, const quillery::SearchTerms& terms);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddRow(const quillery::FileFinding& finding);
    void ShowProgress(qsizetype searched, qsizetype total);
    void SearchFinished(bool stopped);

    quillery::FolderSearch m_search;
    // The words of the search whose rows are shown.
    quillery::SearchTerms m_terms;
    qsizetype m_searched = 0;
};
