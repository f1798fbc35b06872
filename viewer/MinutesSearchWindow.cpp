/*
 * Runs one search at a time over a list of files and turns what it reports into rows.
 * FindButtonClick() stops the running search, empties the list, keeps a copy of the terms in
 * m_terms and starts m_search, whose signals then feed AddRow(), ShowProgress() and
 * SearchFinished(). Each row carries its file's path and a flag for whether the file could be
 * read; ChooseRow() takes both from there and emits chosen() with the same m_terms. Closing the
 * window stops the search but does not clear the rows.
 */
#include "MinutesSearchWindow.h"

#include "DesignedFonts.h"
#include "ErrorHandler.h"
#include "FileNames.h"
#include "OneLineField.h"
#include "PlaceBeside.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace quillery;

namespace {

// The order matches the header labels. Under Qt::UserRole, DayColumn also holds the full path and
// HitsColumn the flag that the file could be read.
enum Column { DayColumn, HitsColumn, LineColumn };

// The first matching line as a row shows it: a long line from a little
// before its first hit, so that the hit is in sight.
constexpr qsizetype ShownLineLength = 200;
constexpr qsizetype ShownBeforeHit = 60;

// In a line of 1000 characters, a hit at 300 gives from = 240, so the row shows "..." and then
// characters 240 to 439. A hit at 139 still shows the line from its start, being below 200 - 60 =
// 140; a hit at 140 starts the text at 80.
QString shownLine(const QString& line, const SearchTerms& terms)
{
    if (line.size() <= ShownLineLength)
        return line;
    // A negative result means no hit; the line is then shown from its start.
    const qsizetype hit = std::max<qsizetype>(0, findForward(line, 0, terms));
    const qsizetype from = hit < ShownLineLength - ShownBeforeHit ? 0 : hit - ShownBeforeHit;
    return (from > 0 ? QStringLiteral("...") : QString()) + line.mid(from, ShownLineLength);
}

// A count as the user's locale writes numbers, its thousands set apart
// ("2,600" in the US) also where the locale would not group them (the C
// locale of a bare system).
QString countText(qsizetype count)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(count);
}

} // namespace

MinutesSearchWindow::MinutesSearchWindow(QWidget& owner)
    : QDialog(&owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MinutesSearchWindow"));
    setWindowTitle(QStringLiteral("Find in All Minutes"));
    setFont(designedFont(QStringLiteral("MS Sans Serif"), 8));
    setModal(false);
    resize(560, 320);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    WordsEdit = new QLineEdit(this);
    WordsEdit->setObjectName(QStringLiteral("WordsEdit"));
    keepOnOneLine(*WordsEdit);
    label->setBuddy(WordsEdit);
    MatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    FindButton = new QPushButton(QStringLiteral("Find"), this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setDefault(true);
    StopButton = new QPushButton(QStringLiteral("Stop"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setAutoDefault(false);
    // There is nothing to stop yet: FindButtonClick() enables the button when it starts a search,
    // and SearchFinished() disables it again.
    StopButton->setEnabled(false);
    Progress = new QLabel(this);
    Progress->setObjectName(QStringLiteral("Progress"));

    Results = new QTreeWidget(this);
    Results->setObjectName(QStringLiteral("Results"));
    Results->setRootIsDecorated(false);
    Results->setUniformRowHeights(true);
    Results->setAllColumnsShowFocus(true);
    Results->setSelectionMode(QAbstractItemView::SingleSelection);
    Results->setHeaderLabels(
        {QStringLiteral("Day"), QStringLiteral("Hits"), QStringLiteral("First matching line")});
    Results->header()->setStretchLastSection(true);
    Results->setColumnWidth(DayColumn, 90);
    Results->setColumnWidth(HitsColumn, 60);
    Results->setAccessibleName(QStringLiteral("Minutes files that hold the words"));

    auto* words = new QHBoxLayout;
    words->addWidget(label);
    words->addWidget(WordsEdit, 1);
    words->addWidget(FindButton);
    words->addWidget(StopButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(words);
    layout->addWidget(MatchCase);
    layout->addWidget(Results, 1);
    layout->addWidget(Progress);

    // Tab reaches both buttons before "Match case", which differs from the order in which the
    // widgets were created.
    setTabOrder(WordsEdit, FindButton);
    setTabOrder(FindButton, StopButton);
    setTabOrder(StopButton, MatchCase);
    setTabOrder(MatchCase, Results);

    connectHandler(FindButton, &QPushButton::clicked, this, &MinutesSearchWindow::FindButtonClick);
    connectHandler(StopButton, &QPushButton::clicked, this, &MinutesSearchWindow::StopButtonClick);
    connect(Results, &QTreeWidget::itemDoubleClicked, this,
            [this](const QTreeWidgetItem* row) { runHandler([&] { ChooseRow(row); }); });
    connect(&m_search, &FolderSearch::found, this, &MinutesSearchWindow::AddRow);
    connect(&m_search, &FolderSearch::progressed, this, &MinutesSearchWindow::ShowProgress);
    connect(&m_search, &FolderSearch::finished, this, &MinutesSearchWindow::SearchFinished);
    // Closed, the window has no reader for its rows.
    connect(this, &QDialog::finished, &m_search, &FolderSearch::stop);
    // Enter on a row chooses it rather than pressing "Find".
    Results->installEventFilter(this);
}

MinutesSearchWindow::~MinutesSearchWindow() = default;

void MinutesSearchWindow::FindButtonClick()
{
    // The old search is stopped before the list and m_terms change, because AddRow() cuts its
    // lines by m_terms and adds to whatever list is there.
    m_search.stop();
    Results->clear();
    // A copy, so that editing the field or the check box later does not change what the rows on
    // show were searched for.
    m_terms = {WordsEdit->text(), MatchCase->isChecked()};
    if (m_terms.words.isEmpty()) {
        Progress->clear();
        return;
    }
    m_searched = 0;
    StopButton->setEnabled(true);
    // Shown before the start, so that the search's own reports replace this zero and not the other
    // way round.
    ShowProgress(0, MinutesFiles.size());
    m_search.start(MinutesFiles, m_terms);
}

void MinutesSearchWindow::showBeside(const QWidget& view)
{
    // A window already open stays where it is. The rows and the progress text of the last search
    // are kept in either case.
    if (!isVisible()) {
        // Below the box "Find", which stands at the top of the view's side.
        placeBeside(*this, view, 160);
    }
    show();
    raise();
    activateWindow();
    WordsEdit->selectAll();
    WordsEdit->setFocus();
}

void MinutesSearchWindow::StopButtonClick()
{
    m_search.stop();
}

void MinutesSearchWindow::ChooseRow(const QTreeWidgetItem* row)
{
    // The flag is false in the row of a file that could not be read, so choosing that row does
    // nothing.
    if (row == nullptr || !row->data(HitsColumn, Qt::UserRole).toBool())
        return;
    emit chosen(row->data(DayColumn, Qt::UserRole).toString(), m_terms);
}

void MinutesSearchWindow::AddRow(const FileFinding& finding)
{
    // Given the tree as parent, the row is appended to it and owned by it: rows stand in the order
    // the findings arrive, and Results->clear() deletes them.
    auto* row = new QTreeWidgetItem(Results);
    row->setText(DayColumn, displayFileName(QFileInfo(finding.path).fileName()));
    // The shown name lacks the folder and has gone through displayFileName(), so ChooseRow() needs
    // the full path kept here.
    row->setData(DayColumn, Qt::UserRole, finding.path);
    const bool read = finding.failure.isEmpty();
    row->setData(HitsColumn, Qt::UserRole, read);
    if (read) {
        row->setText(HitsColumn, countText(finding.hits.count));
        row->setTextAlignment(HitsColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(LineColumn, shownLine(finding.hits.firstLine, m_terms));
    } else {
        row->setText(HitsColumn, finding.failure);
        row->setToolTip(HitsColumn, finding.failure);
        // A reason is longer than a count: the column makes room for it.
        Results->resizeColumnToContents(HitsColumn);
    }
    // The first row found is the one to choose unless the reader picked one.
    if (Results->currentItem() == nullptr)
        Results->setCurrentItem(row);
}

void MinutesSearchWindow::ShowProgress(qsizetype searched, qsizetype total)
{
    // Kept for SearchFinished(), which is told whether the search was stopped but not how far it
    // came.
    m_searched = searched;
    Progress->setText(
        QStringLiteral("Searched %1 of %2 files").arg(countText(searched), countText(total)));
}

// A search that ran to its end and left rows keeps the last progress text. Rows of unreadable
// files count as well, so "not found" appears only when the list is empty.
void MinutesSearchWindow::SearchFinished(bool stopped)
{
    StopButton->setEnabled(false);
    if (stopped) {
        Progress->setText(QStringLiteral("Stopped after %1 of %2 files")
                              .arg(countText(m_searched), countText(MinutesFiles.size())));
    } else if (Results->topLevelItemCount() == 0) {
        Progress->setText(
            QStringLiteral("Searched %1 files: not found").arg(countText(MinutesFiles.size())));
    }
}

// Returning true keeps the key from the tree and from the dialog, where it would press the default
// button "Find". Without a current row the key takes its usual way. Qt::Key_Return is the main
// key, Qt::Key_Enter the one on the keypad.
bool MinutesSearchWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Results && event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
            Results->currentItem() != nullptr) {
            runHandler([this] { ChooseRow(Results->currentItem()); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
