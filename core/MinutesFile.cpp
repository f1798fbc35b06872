#include "MinutesFile.h"

#include "AtomicFileWriter.h"
#include "CheckedFile.h"
#include "FileErrors.h"
#include "FileLock.h"
#include "LineBreaks.h"
#include "LinkedFilePath.h"
#include "PathLimits.h"
#include "Prefetcher.h"
#include "TextEncoding.h"
#include "TextFile.h"
#include "UserError.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace quillery {

namespace {

// The minutes file's text as characters, for formatMinutesText().
class TextOut {
public:
    void append(QStringView text) { m_text.append(text); }
    void append(QLatin1String text) { m_text.append(text); }
    // `text` with each of its line ends (CR LF, a lone CR, a lone LF) as
    // CR LF.
    void appendLines(QStringView text)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                continue;
            m_text.append(text.sliced(start, i - start));
            m_text += QLatin1String("\r\n");
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        m_text.append(text.sliced(start));
    }

    void appendNotes(const MinutesNotes& notes) { appendLines(notes.text()); }

    [[nodiscard]] const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The minutes file's text in UTF-8, byte for byte as encodeText() makes it
// of the TextOut text, handed to a sink (the file) through one buffer as its
// pieces come: a long meeting never stands in memory a second time, in
// characters or in bytes, on its way to the disk. ASCII, nearly all of any
// minutes, is copied several characters a step; any other character goes
// through encodeText() with the run it stands in.
class Utf8Stream {
public:
    // Where the bytes go, a buffer's worth at a time.
    using Sink = std::function<void(QByteArrayView)>;

    Utf8Stream(Sink sink, qsizetype capacity)
        : m_sink(std::move(sink))
        , m_capacity(capacity)
        , m_buffer(capacity, Qt::Uninitialized)
        , m_bytes(m_buffer.data())
    {
    }

    void append(QStringView text) { put<false>(text); }
    void append(QLatin1String text)
    {
        // The file's own labels and line ends.
        const QByteArrayView bytes(text.data(), text.size());
        if (isAscii(bytes) && !bytes.contains('\0')) {
            write(bytes);
            return;
        }
        put<false>(QString(text));
    }
    // As TextOut::appendLines().
    void appendLines(QStringView text) { put<true>(text); }
    // As TextOut::appendNotes(): the next of the notes encoded ahead, when
    // there are such.
    void appendNotes(const MinutesNotes& notes)
    {
        if (m_notesAhead)
            write(m_notesAhead->take(m_notesTaken++));
        else
            appendLines(notes.text());
    }
    // Takes the notes, each in the order of the file, from `ahead`, which
    // encodes them as appendLines() does.
    void takeNotesFrom(Prefetcher<QByteArray>* ahead) { m_notesAhead = ahead; }
    // Writes what the buffer still holds.
    void finish() { flush(); }

private:
    static constexpr qsizetype Step = 16;

    // How many of the Step characters at `text` are, from the first on,
    // each written as the one byte of the same value: ASCII, not zero (zero
    // characters are never written), and no line end where line ends become
    // CR LF. A fixed count and no early exit let the compiler test them all
    // at once.
    template <bool Lines>
    static qsizetype plainPrefix(const char16_t* text)
    {
        unsigned char other[Step];
        for (qsizetype k = 0; k < Step; ++k) {
            const char16_t c = text[k];
            bool odd = char16_t(c - 1) >= 0x7F;
            if constexpr (Lines)
                odd |= (c == u'\n') | (c == u'\r');
            other[k] = odd;
        }
        quint64 words[Step / 8];
        std::memcpy(words, other, Step);
        for (qsizetype i = 0; i < Step / 8; ++i) {
            if (words[i] == 0)
                continue;
            const bool little = std::endian::native == std::endian::little;
            const int bit = little ? std::countr_zero(words[i]) : std::countl_zero(words[i]);
            return i * 8 + bit / 8;
        }
        return Step;
    }

    template <bool Lines>
    void put(QStringView text)
    {
        const char16_t* at = text.utf16();
        const char16_t* const end = at + text.size();
        while (end - at >= Step) {
            if (m_capacity - m_used < Step)
                flush();
            // The whole step is copied, through a local array that nothing
            // else can alias so that it goes at once, and as much of it kept
            // as is plain; what follows is written over the rest.
            char step[Step];
            for (qsizetype k = 0; k < Step; ++k)
                step[k] = char(at[k]);
            std::memcpy(m_bytes + m_used, step, Step);
            const qsizetype plain = plainPrefix<Lines>(at);
            m_used += plain;
            at += plain;
            if (plain < Step)
                at = putOne<Lines>(at, end);
        }
        while (at != end)
            at = putOne<Lines>(at, end);
    }

    // Writes the character at `at`, or the line end or run of non-ASCII
    // characters that starts there; returns where the next one starts.
    template <bool Lines>
    const char16_t* putOne(const char16_t* at, const char16_t* end)
    {
        const char16_t c = *at;
        if (c == 0)
            return at + 1;
        if (m_capacity - m_used < 2)
            flush();
        if (Lines && (c == u'\n' || c == u'\r')) {
            m_bytes[m_used++] = '\r';
            m_bytes[m_used++] = '\n';
            ++at;
            if (c == u'\r' && at != end && *at == u'\n')
                ++at;
            return at;
        }
        if (c < 0x80) {
            m_bytes[m_used++] = char(c);
            return at + 1;
        }
        // A run goes to the encoder whole: a pair of surrogates, never
        // parted by an ASCII character, stays together.
        const char16_t* runEnd = at + 1;
        while (runEnd != end && *runEnd >= 0x80)
            ++runEnd;
        write(encodeText(QStringView(at, runEnd), TextEncoding::Utf8));
        return runEnd;
    }

    void write(QByteArrayView bytes)
    {
        // Empty notes are encoded as a null array, with nothing to copy from.
        if (bytes.isEmpty())
            return;
        if (bytes.size() > m_capacity - m_used) {
            flush();
            if (bytes.size() > m_capacity) {
                m_sink(bytes);
                return;
            }
        }
        std::memcpy(m_bytes + m_used, bytes.data(), size_t(bytes.size()));
        m_used += bytes.size();
    }

    void flush()
    {
        m_sink(QByteArrayView(m_bytes, m_used));
        m_used = 0;
    }

    const Sink m_sink;
    const qsizetype m_capacity;
    QByteArray m_buffer;
    char* m_bytes;
    qsizetype m_used = 0;
    Prefetcher<QByteArray>* m_notesAhead = nullptr;
    std::size_t m_notesTaken = 0;
};

// Notes in UTF-8 as Utf8Stream::appendLines() writes them.
QByteArray utf8Lines(const QString& text)
{
    QByteArray bytes;
    Utf8Stream out([&bytes](QByteArrayView piece) { bytes.append(piece); }, 16 * 1024);
    out.appendLines(text);
    out.finish();
    return bytes;
}

// The notes of a long meeting are most of the work of its save, and most of
// that is fetching them. Up to three threads fetch and encode them, leaving
// a core to the caller's.
int notesThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::min(3u, cores > 1 ? cores - 1 : 0u));
}

// The notes of `minutes` in the order of the file, fetched and encoded by
// utf8Lines() on other threads a few attendees ahead of the writing; none
// for minutes given as text.
std::unique_ptr<Prefetcher<QByteArray>> encodedNotesAhead(const QString&)
{
    return nullptr;
}

std::unique_ptr<Prefetcher<QByteArray>> encodedNotesAhead(const MinutesContent& minutes)
{
    std::vector<const MinutesNotes*> notes;
    for (const MinutesContent::Attendee& attendee : minutes.attendees)
        notes.push_back(&attendee.notes);
    notes.push_back(&minutes.safetyNotes);
    const std::size_t count = notes.size();
    return std::make_unique<Prefetcher<QByteArray>>(
        count, [notes = std::move(notes)](std::size_t i) { return utf8Lines(notes[i]->text()); },
        notesThreads(), 16);
}

// Puts the lines of the minutes file together in `Out`: a TextOut, or a
// Utf8Stream on its way to the file.
template <typename Out>
class LineWriter {
public:
    explicit LineWriter(Out& out)
        : m_out(out)
    {
    }

    // A one-line item: a line break that slipped into a one-line value would
    // end the line early and break the file's CR LF rule.
    void line(const QString& text)
    {
        m_out.append(lineBreaksToSpaces(text));
        m_out.append(QLatin1String("\r\n"));
    }
    void line(const char* text = "")
    {
        m_out.append(QLatin1String(text));
        m_out.append(QLatin1String("\r\n"));
    }
    void field(const char* label, const QString& value)
    {
        m_out.append(QLatin1String(label));
        line(value);
    }
    // Notes take one line per paragraph, whatever line ends they hold.
    void notes(const MinutesNotes& notes)
    {
        m_out.appendNotes(notes);
        m_out.append(QLatin1String("\r\n"));
    }

private:
    Out& m_out;
};

template <typename Out>
void formatInto(Out& text, const MinutesContent& m)
{
    LineWriter<Out> out(text);
    out.field("Meeting Minutes for ", m.company);
    out.line("=====================================================");
    out.line();
    out.field("Date: ", m.date);
    out.field("Time: ", m.time);
    out.line();
    out.field("Topics: ", m.topics);
    out.line();
    QString attendees = QStringLiteral("Attendees: ");
    for (size_t i = 0; i < m.attendees.size(); ++i) {
        if (i > 0)
            attendees += QLatin1String("   ");
        attendees += m.attendees[i].name;
    }
    out.line(attendees);
    out.line();
    out.field("Comments: ", m.daysAccidentFree);
    out.line();
    out.field("Customer Complaints: ", m.complaints);
    out.line();
    out.field("Oldest Past Due: ", m.oldestPastDue);
    out.line();
    for (size_t i = 0; i < m.customFields.size(); ++i) {
        const MinutesContent::CustomField& field = m.customFields[i];
        if (field.caption == QStringLiteral("Custom%1").arg(i + 1))
            continue;
        out.line(field.caption + QStringLiteral(": ") + field.value);
        out.line();
    }
    out.line();
    out.line();
    out.line("======================");
    out.line("     Goals/Actual");
    out.line("======================");
    out.field("Sales Goal:     ", m.salesGoal);
    out.field("Sales Actual:   ", m.salesActual);
    out.field("Production Goal:           ", m.productionGoal);
    out.field("Production Actual:         ", m.productionActual);
    out.line();
    out.line("========================");
    out.line("Meeting Attendee Details");
    out.line("========================");
    out.line();
    for (const MinutesContent::Attendee& attendee : m.attendees) {
        out.line(QStringLiteral("- ") + attendee.name + QLatin1Char('-'));
        out.line("===============");
        out.notes(attendee.notes);
        out.line();
    }
    out.line("Health and Saftey Issues");
    out.line("============================");
    out.notes(m.safetyNotes);
    out.line();
    out.line(ClosingHeading);
    out.line(ClosingUnderline);
}

} // namespace

QString formatMinutesText(const MinutesContent& m)
{
    TextOut text;
    formatInto(text, m);
    return text.text();
}

QByteArray formatMinutes(const MinutesContent& m)
{
    return encodeText(formatMinutesText(m), TextEncoding::Utf8);
}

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

// What a save needs to know of the day's file.
struct DayFile {
    TextEncoding encoding = TextEncoding::Utf8;
    std::optional<QByteArray> comments; // commentsOf() the file
};

// Bytes of the day's file read at a time: the same small buffer serves the
// whole of a long meeting's file, which is never held whole just to be
// looked at.
constexpr qsizetype DayFilePiece = 64 * 1024;

// Reads `file` through from its start, for what DayFile holds.
DayFile readDayFile(CheckedFile& file)
{
    EncodingDetector encoding;
    ClosingScan closing;
    QByteArray buffer(DayFilePiece, Qt::Uninitialized);
    file.seekToStart();
    for (;;) {
        const qsizetype read = file.read(buffer.data(), DayFilePiece);
        if (read == 0)
            break;
        const QByteArrayView piece(buffer.constData(), read);
        encoding.add(piece);
        closing.add(piece);
    }
    DayFile day{encoding.encoding(), std::nullopt};
    if (const std::optional<qint64> start = closing.commentsStart()) {
        file.seek(*start);
        day.comments = file.readRest();
    }
    return day;
}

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

namespace {

// The minutes that a save writes come as their text or as the content that
// formatMinutesText() makes the text of; either is written in UTF-8 as it is
// put together. The whole text is made only for the saves that look at all
// of it, over a Windows-1252 day's file or in place.
QString wholeText(const QString& minutes)
{
    return minutes;
}

QString wholeText(const MinutesContent& minutes)
{
    return formatMinutesText(minutes);
}

void writeText(Utf8Stream& out, const QString& minutes)
{
    out.append(minutes);
}

void writeText(Utf8Stream& out, const MinutesContent& minutes)
{
    formatInto(out, minutes);
}

// The new file: `bytes` whole where the day's file was Windows-1252,
// otherwise the minutes in UTF-8 followed by `tail`.
struct NewFile {
    std::optional<QByteArray> bytes;
    QByteArray tail;
    // The old file's readers' comments could not be told apart from its
    // minutes, and are not carried over.
    bool commentsUnknown = false;
    // The old file must be kept beside: its comments are not known, or
    // cannot keep their bytes.
    bool keepOld = false;
};

template <typename Minutes>
NewFile newFileOver(const DayFile& day, const Minutes& minutes)
{
    const TextEncoding old = day.encoding;
    const QByteArray comments = day.comments.value_or(QByteArray());
    NewFile file;
    file.commentsUnknown = !day.comments;
    file.keepOld = file.commentsUnknown;
    if (old == TextEncoding::Utf8) {
        file.tail = comments;
        return file;
    }
    const QString text = wholeText(minutes);
    if (canEncode(text, old)) {
        // The new minutes in the old file's encoding keep the readers'
        // comments byte for byte and the file in one encoding, unless the
        // whole would then read as UTF-8.
        QByteArray bytes = encodeText(text, old) + comments;
        if (encodingOf(bytes) == old) {
            file.bytes = std::move(bytes);
            return file;
        }
    }
    // The file becomes UTF-8, the comments with it. Their zero bytes stay:
    // the viewer shows nothing after one, and what a reader never saw must
    // not appear now. Comments in plain ASCII keep every byte so, and need
    // no copy of the old file.
    const QByteArray converted = encodeFileText(decodeText(comments, old), TextEncoding::Utf8);
    file.bytes = encodeText(text, TextEncoding::Utf8) + converted;
    file.keepOld = file.keepOld || converted != comments;
    return file;
}

template <typename Minutes>
QByteArray wholeFile(const NewFile& file, const Minutes& minutes)
{
    if (file.bytes)
        return *file.bytes;
    return encodeText(wholeText(minutes), TextEncoding::Utf8) + file.tail;
}

template <typename Minutes>
void writeNewFile(AtomicFileWriter& writer, const NewFile& file, const Minutes& minutes,
                  Prefetcher<QByteArray>* notesAhead)
{
    if (file.bytes) {
        writer.write(*file.bytes);
        return;
    }
    // Writes of a quarter of a megabyte: each write to a new file has a cost
    // of its own in the system, which at 64 KiB a write came to about a sixth
    // of a long meeting's save.
    Utf8Stream out([&writer](QByteArrayView bytes) { writer.write(bytes); }, 256 * 1024);
    out.takeNotesFrom(notesAhead);
    writeText(out, minutes);
    out.finish();
    writer.write(file.tail);
}

// Keeps `previous` beside `path` under a name no file has yet: path.bak,
// then path.2.bak and so on, so that no earlier copy is replaced. Returns
// the name.
QString keepBackup(const QString& path, const QByteArray& previous)
{
    AtomicFileWriter backup(path + QStringLiteral(".bak"));
    backup.write(previous);
    for (int n = 1;; ++n) {
        try {
            backup.commitAsNew();
            return path + (n == 1 ? QStringLiteral(".bak") : QStringLiteral(".%1.bak").arg(n));
        } catch (const FileError& error) {
            if (error.errorNumber() != EEXIST || n == 99)
                throw;
            backup.retarget(path + QStringLiteral(".%1.bak").arg(n + 1));
        }
    }
}

template <typename Minutes>
MinutesSaveResult save(const QString& linkPath, const Minutes& minutes)
{
    if (isPathTooLong(linkPath))
        throw UserError(QStringLiteral("Invalid filename"));
    // A day's file reached through a link is replaced where it lies, with
    // its lock and its backup there; the link stays.
    const QString path = linkedFilePath(linkPath);
    if (QFileInfo(path).isDir())
        throwFileError(EISDIR, path);

    // The notes are fetched and encoded while the day's file is read.
    const std::unique_ptr<Prefetcher<QByteArray>> notesAhead = encodedNotesAhead(minutes);
    // The old file of the day, open for writing too and locked against the
    // viewer until the new one has taken its place, so that a comment cannot
    // be appended to it in between and lost.
    std::optional<CheckedFile> old;
    NewFile file;
    if (QFileInfo::exists(path)) {
        old.emplace(path, "r+b", FileLock::Exclusive);
        file = newFileOver(readDayFile(*old), minutes);
    }
    // The old file's bytes, for the few saves that keep or restore them.
    auto previous = [&] {
        old->seekToStart();
        return old->readRest();
    };

    std::optional<AtomicFileWriter> writer;
    try {
        writer.emplace(path);
    } catch (const FileError&) {
        // A folder that takes no new file: the day's file is rewritten in
        // place, under its lock, and is back as it was if that fails.
        if (!old || file.keepOld)
            throw;
        rewriteInPlace(*old, previous(), wholeFile(file, minutes));
        return {};
    }
    writeNewFile(*writer, file, minutes, notesAhead.get());
    writer->sync();
    // The old file is kept beside only once the new one is safely on the
    // disk, and taken away again if the new one cannot take its place: after
    // a failure the folder holds what it held before.
    MinutesSaveResult result;
    if (old && file.keepOld) {
        result.backup = keepBackup(path, previous());
        result.commentsNotCarried = file.commentsUnknown;
    }
#ifdef _WIN32
    // Windows replaces no file that is open; the lock ends a moment early.
    old.reset();
#endif
    try {
        writer->commit();
    } catch (const UserError&) {
        if (!result.backup.isEmpty())
            QFile::remove(result.backup);
        throw;
    }
    return result;
}

} // namespace

MinutesSaveResult saveMinutes(const QString& path, const QString& minutes)
{
    return save(path, minutes);
}

MinutesSaveResult saveMinutes(const QString& path, const MinutesContent& minutes)
{
    return save(path, minutes);
}

} // namespace quillery
