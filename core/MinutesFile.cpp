#include "MinutesFile.h"

#include "AtomicFileWriter.h"
#include "CheckedFile.h"
#include "FileErrors.h"
#include "FileLock.h"
#include "LineBreaks.h"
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

QByteArray closingLines()
{
    return QByteArray(ClosingHeading) + "\r\n" + ClosingUnderline + "\r\n";
}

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

// commentsOf() of a file that is read a piece at a time. Each window given
// to add() starts with the last bytes of the one before it, as many as the
// closing lines hold (fewer only at the start of the file), then the next
// piece: a heading that one piece cuts off is found whole in the next.
class CommentsScan {
public:
    // Looks at `window`, whose first `known` bytes ended the window before.
    void add(QByteArrayView window, qsizetype known)
    {
        if (m_many)
            return;
        if (m_found)
            m_comments += window.sliced(known);
        // The heading stands on a line of its own. Notes and comments may
        // hold the same two lines, and then nothing in the file tells which
        // pair is the editor's: the comments are known only when the pair is
        // there once.
        const qsizetype size = m_closing.size();
        for (qsizetype at = std::max<qsizetype>(0, known - size + 1);
             (at = window.indexOf(m_closing, at)) >= 0; ++at) {
            // At the window's very start only where the file starts: a
            // window that goes on from another holds a whole heading there
            // only when the one before held it too.
            if (at > 0 && window[at - 1] != '\n')
                continue;
            if (m_found) {
                m_many = true;
                m_comments.clear();
                return;
            }
            m_found = true;
            m_comments = window.sliced(at + size).toByteArray();
        }
    }

    [[nodiscard]] std::optional<QByteArray> comments() const
    {
        if (!m_found || m_many)
            return std::nullopt;
        return m_comments;
    }

    [[nodiscard]] qsizetype overlap() const { return m_closing.size(); }

private:
    const QByteArray m_closing = closingLines();
    bool m_found = false;
    bool m_many = false;
    QByteArray m_comments;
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

// Reads `file` through from where it stands, for what DayFile holds.
DayFile readDayFile(CheckedFile& file)
{
    EncodingDetector encoding;
    CommentsScan comments;
    QByteArray buffer(comments.overlap() + DayFilePiece, Qt::Uninitialized);
    qsizetype known = 0;
    for (;;) {
        const qsizetype read = file.read(buffer.data() + known, DayFilePiece);
        if (read == 0)
            break;
        encoding.add(QByteArrayView(buffer.constData() + known, read));
        comments.add(QByteArrayView(buffer.constData(), known + read), known);
        const qsizetype keep = std::min(comments.overlap(), known + read);
        std::memmove(buffer.data(), buffer.constData() + known + read - keep, size_t(keep));
        known = keep;
    }
    return {encoding.encoding(), comments.comments()};
}

} // namespace

std::optional<QByteArray> commentsOf(const QByteArray& file)
{
    CommentsScan scan;
    scan.add(file, 0);
    return scan.comments();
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
    // The old file must be kept beside: its comments are not known, or
    // cannot keep their bytes.
    bool keepOld = false;
};

template <typename Minutes>
NewFile newFileOver(const DayFile& day, const Minutes& minutes)
{
    const TextEncoding old = day.encoding;
    const std::optional<QByteArray>& comments = day.comments;
    if (old == TextEncoding::Utf8)
        return {std::nullopt, comments.value_or(QByteArray()), !comments};
    const QString text = wholeText(minutes);
    if (canEncode(text, old)) {
        // The new minutes in the old file's encoding keep the readers'
        // comments byte for byte and the file in one encoding, unless the
        // whole would then read as UTF-8.
        QByteArray bytes = encodeText(text, old) + comments.value_or(QByteArray());
        if (encodingOf(bytes) == old)
            return {std::move(bytes), {}, !comments};
    }
    QByteArray bytes = encodeText(text, TextEncoding::Utf8);
    if (comments)
        bytes += encodeText(decodeText(*comments, old), TextEncoding::Utf8);
    return {std::move(bytes), {}, true};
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
void save(const QString& path, const Minutes& minutes)
{
    if (isPathTooLong(path))
        throw UserError(QStringLiteral("Invalid filename"));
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
        return;
    }
    writeNewFile(*writer, file, minutes, notesAhead.get());
    writer->sync();
    // The old file is kept beside only once the new one is safely on the
    // disk, and taken away again if the new one cannot take its place: after
    // a failure the folder holds what it held before.
    QString backup;
    if (old && file.keepOld)
        backup = keepBackup(path, previous());
#ifdef _WIN32
    // Windows replaces no file that is open; the lock ends a moment early.
    old.reset();
#endif
    try {
        writer->commit();
    } catch (const UserError&) {
        if (!backup.isEmpty())
            QFile::remove(backup);
        throw;
    }
}

} // namespace

void saveMinutes(const QString& path, const QString& minutes)
{
    save(path, minutes);
}

void saveMinutes(const QString& path, const MinutesContent& minutes)
{
    save(path, minutes);
}

} // namespace quillery
