#include "MinutesFile.h"

#include "AtomicFileWriter.h"
#include "CheckedFile.h"
#include "FileErrors.h"
#include "FileLock.h"
#include "LineBreaks.h"
#include "PathLimits.h"
#include "TextEncoding.h"
#include "TextFile.h"
#include "UserError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

namespace quillery {

namespace {

class LineWriter {
public:
    explicit LineWriter(qsizetype expectedSize) { m_text.reserve(expectedSize); }

    // A one-line item: a line break that slipped into a one-line value would
    // end the line early and break the file's CR LF rule.
    void line(const QString& text)
    {
        m_text += lineBreaksToSpaces(text);
        m_text += QLatin1String("\r\n");
    }
    void line(const char* text = "")
    {
        m_text += QLatin1String(text);
        m_text += QLatin1String("\r\n");
    }
    void field(const char* label, const QString& value)
    {
        m_text += QLatin1String(label);
        line(value);
    }
    // Notes take one line per paragraph, whatever line ends they hold.
    void notes(const QString& text)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                continue;
            m_text.append(QStringView(text).sliced(start, i - start));
            m_text += QLatin1String("\r\n");
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        m_text.append(QStringView(text).sliced(start));
        m_text += QLatin1String("\r\n");
    }

    [[nodiscard]] QString text() const { return m_text; }

private:
    QString m_text;
};

// Room for the fixed lines and every value, each a little larger once its
// line ends are CR LF.
qsizetype expectedSize(const MinutesContent& m)
{
    qsizetype size = 1024 + m.safetyNotes.size() * 2;
    for (const MinutesContent::Attendee& attendee : m.attendees)
        size += 64 + attendee.name.size() * 2 + attendee.notes.size() * 2;
    return size;
}

QByteArray closingLines()
{
    return QByteArray(ClosingHeading) + "\r\n" + ClosingUnderline + "\r\n";
}

} // namespace

QString formatMinutesText(const MinutesContent& m)
{
    LineWriter out(expectedSize(m));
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
    return out.text();
}

QByteArray formatMinutes(const MinutesContent& m)
{
    return encodeText(formatMinutesText(m), TextEncoding::Utf8);
}

std::optional<QByteArray> commentsOf(const QByteArray& file)
{
    // The heading stands on a line of its own. Notes and comments may hold
    // the same two lines, and then nothing in the file tells which pair is
    // the editor's: the comments are known only when the pair is there once.
    const QByteArray closing = closingLines();
    std::optional<QByteArray> comments;
    qsizetype at = 0;
    while ((at = file.indexOf(closing, at)) >= 0) {
        if (at == 0 || file.at(at - 1) == '\n') {
            if (comments)
                return std::nullopt;
            comments = file.sliced(at + closing.size());
        }
        at += 1;
    }
    return comments;
}

namespace {

// The new file's bytes, and whether the old file must be kept beside it:
// when its comments are not known, or cannot keep their bytes.
struct NewFile {
    QByteArray bytes;
    bool keepOld = false;
};

NewFile newFileOver(const QByteArray& previous, const QString& minutes)
{
    const TextEncoding old = encodingOf(previous);
    const std::optional<QByteArray> comments = commentsOf(previous);
    if (old == TextEncoding::Windows1252 && canEncode(minutes, old)) {
        // The new minutes in the old file's encoding keep the readers'
        // comments byte for byte and the file in one encoding, unless the
        // whole would then read as UTF-8.
        QByteArray bytes = encodeText(minutes, old) + comments.value_or(QByteArray());
        if (encodingOf(bytes) == old)
            return {bytes, !comments};
    }
    QByteArray bytes = encodeText(minutes, TextEncoding::Utf8);
    if (comments) {
        bytes += old == TextEncoding::Utf8 ? *comments
                                           : encodeText(decodeText(*comments, old), TextEncoding::Utf8);
    }
    return {bytes, !comments || old != TextEncoding::Utf8};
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

} // namespace

void saveMinutes(const QString& path, const QString& minutes)
{
    if (isPathTooLong(path))
        throw UserError(QStringLiteral("Invalid filename"));
    if (QFileInfo(path).isDir())
        throwFileError(EISDIR, path);

    // The old file of the day, open for writing too and locked against the
    // viewer until the new one has taken its place, so that a comment cannot
    // be appended to it in between and lost.
    std::optional<CheckedFile> old;
    QByteArray previous;
    NewFile file{encodeText(minutes, TextEncoding::Utf8)};
    if (QFileInfo::exists(path)) {
        old.emplace(path, "r+b", FileLock::Exclusive);
        previous = old->readRest();
        file = newFileOver(previous, minutes);
    }

    std::optional<AtomicFileWriter> writer;
    try {
        writer.emplace(path);
    } catch (const FileError&) {
        // A folder that takes no new file: the day's file is rewritten in
        // place, under its lock, and is back as it was if that fails.
        if (!old || file.keepOld)
            throw;
        rewriteInPlace(*old, previous, file.bytes);
        return;
    }
    writer->write(file.bytes);
    writer->sync();
    // The old file is kept beside only once the new one is safely on the
    // disk, and taken away again if the new one cannot take its place: after
    // a failure the folder holds what it held before.
    QString backup;
    if (old && file.keepOld)
        backup = keepBackup(path, previous);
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

} // namespace quillery
