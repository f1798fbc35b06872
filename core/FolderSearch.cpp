#include "FolderSearch.h"

#include "FileErrors.h"
#include <algorithm>
#include <cerrno>

namespace quillery {

namespace {

// Files searched at one turn of the event loop: a day's file of about
// 100 KB takes well under a millisecond, so a turn of a few of them keeps
// the window answering at once.
constexpr qsizetype FilesPerTurn = 8;

QString failureOf(const FileError& error)
{
    // The viewer takes its lock without waiting: a file that the editor is
    // writing, or that another viewer is appending a comment to, is held.
    if (error.errorNumber() == EWOULDBLOCK || error.errorNumber() == EAGAIN)
        return QStringLiteral("Locked by another program");
    return systemErrorDescription(error.errorNumber());
}

} // namespace

FolderSearch::FolderSearch(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &FolderSearch::searchSomeFiles);
}

FolderSearch::~FolderSearch() = default;

void FolderSearch::start(const QStringList& paths, const SearchTerms& terms)
{
    stop();
    m_paths = paths;
    m_terms = terms;
    m_next = 0;
    m_timer.start();
}

void FolderSearch::stop()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit finished(true);
}

void FolderSearch::searchSomeFiles()
{
    const qsizetype end = std::min(m_next + FilesPerTurn, m_paths.size());
    while (m_next < end) {
        FileFinding finding;
        finding.path = m_paths[m_next++];
        try {
            finding.hits = searchMinutesFile(finding.path, m_terms);
        } catch (const FileError& error) {
            finding.failure = failureOf(error);
        }
        if (finding.hits.count > 0 || !finding.failure.isEmpty()) {
            emit found(finding);
            // A finding's receiver may have stopped or restarted the search.
            if (!m_timer.isActive() || m_next == 0)
                return;
        }
    }
    emit progressed(m_next, m_paths.size());
    if (m_timer.isActive() && m_next == m_paths.size()) {
        m_timer.stop();
        emit finished(false);
    }
}

} // namespace quillery
