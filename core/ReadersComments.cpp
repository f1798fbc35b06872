#include "ReadersComments.h"

#include "CheckedFile.h"
#include "MinutesLayout.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quillery {

namespace {

// Finds where the readers' comments start in a day's file that is read a
// piece at a time, looking at it line by line: a line ends at CR LF, LF or
// a lone CR, so that a file that another editor saved with other line ends
// is read as the viewer reads it. The editor's closing heading is a line
// that holds just the heading, followed by one that holds just its
// underline; the comments start after the underline's line end.
//
// Notes and comments may hold the same two lines. Where the pair is there
// more than once, the editor's own is the one pair that stands where the
// editor puts it: after an empty line (the one that ends the health and
// safety notes), and followed by the end of the file or by the empty line
// that starts a comment block. Where no pair or more than one stands so,
// nothing in the file tells which bytes the readers appended.
class ClosingScan {
public:
    void add(QByteArrayView piece)
    {
        const char* at = piece.data();
        const char* const end = at + piece.size();
        while (at != end) {
            if (m_afterCr) {
                m_afterCr = false;
                if (*at == '\n') {
                    ++at;
                    ++m_read;
                    endLine();
                    continue;
                }
                // A lone CR ended the line; this byte starts the next one.
                endLine();
            }
            // Only the first few bytes of a line can make it one of the
            // closing lines; the rest is passed over in one step.
            const char* const lineEnd = nextLineEnd(at, end);
            const qsizetype room = Longest + 1 - m_line.size();
            if (room > 0)
                m_line.append(at, std::min<qsizetype>(room, lineEnd - at));
            m_read += lineEnd - at;
            at = lineEnd;
            if (at == end)
                break;
            ++m_read;
            if (*at++ == '\r')
                m_afterCr = true;
            else
                endLine();
        }
    }

    // Ends the file's last line once the whole file was added, and tells
    // where the comments start, as the offset of their first byte; nothing
    // when they cannot be told apart.
    [[nodiscard]] std::optional<qint64> commentsStart()
    {
        if (m_afterCr || !m_line.isEmpty()) {
            m_afterCr = false;
            endLine();
        }
        if (m_found.size() == 1)
            return m_found.front().comments;
        std::optional<qint64> start;
        for (const Closing& closing : m_found) {
            if (!closing.inPlace)
                continue;
            if (start)
                return std::nullopt;
            start = closing.comments;
        }
        return start;
    }

private:
    enum class Line { Empty, Heading, Underline, Other };

    // A line of no more bytes than this can be one of the closing lines.
    static constexpr qsizetype Longest = 28;

    // The first CR or LF from `at` on, or `end`.
    static const char* nextLineEnd(const char* at, const char* end)
    {
        const auto* lf = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* const before = lf != nullptr ? lf : end;
        const auto* cr = static_cast<const char*>(std::memchr(at, '\r', size_t(before - at)));
        return cr != nullptr ? cr : before;
    }

    // Ends the line that m_line holds (its first bytes); the next one starts
    // at m_read, the count of bytes read so far.
    void endLine()
    {
        const Line line = m_line.isEmpty()             ? Line::Empty
                          : m_line == ClosingHeading   ? Line::Heading
                          : m_line == ClosingUnderline ? Line::Underline
                                                       : Line::Other;
        m_line.clear();
        if (m_awaitingNext) {
            m_found.back().inPlace &= line == Line::Empty;
            m_awaitingNext = false;
        }
        if (line == Line::Underline && m_last == Line::Heading) {
            m_found.push_back({m_read, m_beforeLast == Line::Empty});
            m_awaitingNext = true;
        }
        m_beforeLast = m_last;
        m_last = line;
    }

    struct Closing {
        qint64 comments; // where the bytes after it start
        bool inPlace;    // it stands where the editor puts its own
    };

    QByteArray m_line;
    bool m_afterCr = false;
    qint64 m_read = 0;
    // The lines before the current one; none counts as no empty line.
    Line m_last = Line::Other;
    Line m_beforeLast = Line::Other;
    bool m_awaitingNext = false;
    std::vector<Closing> m_found;
};

} // namespace

std::optional<QByteArray> commentsOf(const QByteArray& file)
{
    ClosingScan scan;
    scan.add(file);
    const std::optional<qint64> start = scan.commentsStart();
    if (!start)
        return std::nullopt;
    return file.sliced(*start);
}

DaysFile readDaysFile(CheckedFile& file)
{
    EncodingDetector encoding;
    ClosingScan closing;
    QByteArray buffer(DaysFilePiece, Qt::Uninitialized);
    file.seekToStart();
    for (;;) {
        const qsizetype read = file.read(buffer.data(), DaysFilePiece);
        if (read == 0)
            break;
        const QByteArrayView piece(buffer.constData(), read);
        encoding.add(piece);
        closing.add(piece);
    }
    DaysFile day{encoding.encoding(), std::nullopt};
    if (const std::optional<qint64> start = closing.commentsStart()) {
        file.seek(*start);
        day.comments = file.readRest();
    }
    return day;
}

} // namespace quillery
