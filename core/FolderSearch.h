#pragma once

#include "MinutesSearch.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace quillery {

// One file of a search that holds the words or could not be read.
struct FileFinding {
    QString path;
    MinutesHits hits;
    // Why the file could not be read (the system's words); empty when it was.
    QString failure;
};

// Searches many minutes files for the same words, one file after another,
// a few files at each turn of the event loop, so that the window that shows
// the findings stays usable meanwhile. Nothing is kept of a file once it is
// searched, and nothing is written anywhere.
class FolderSearch : public QObject {
    Q_OBJECT

public:
    explicit FolderSearch(QObject* parent = nullptr);
    ~FolderSearch() override;

    // Starts searching `paths`, in their order, for `terms`; the first files
    // are searched at the next turn of the event loop. A search still
    // running is stopped first (finished(true)).
    void start(const QStringList& paths, const SearchTerms& terms);
    // Stops a running search; reports finished(true). Does nothing when none
    // runs.
    void stop();
    [[nodiscard]] bool isRunning() const { return m_timer.isActive(); }

signals:
    // A file that holds the words at least once, or could not be read; in
    // the order of the paths.
    void found(const quillery::FileFinding& finding);
    // After each turn: `searched` of the `total` files are done.
    void progressed(qsizetype searched, qsizetype total);
    // The search ended: every file was searched, or it was stopped.
    void finished(bool stopped);

private:
    void searchSomeFiles();

    QTimer m_timer;
    QStringList m_paths;
    SearchTerms m_terms;
    qsizetype m_next = 0;
};

} // namespace quillery
