#include "MinutesFile.h"

#include "AtomicFileWriter.h"
#include "FileErrors.h"
#include "PathLimits.h"
#include "TextFile.h"
#include "UserError.h"

#include <QFileInfo>

#include <cerrno>
#include <optional>

namespace quillery {

namespace {

class LineWriter {
public:
    explicit LineWriter(qsizetype expectedSize) { m_bytes.reserve(expectedSize); }

    void line(const QString& text)
    {
        m_bytes += text.toLocal8Bit();
        m_bytes += "\r\n";
    }
    void line(const char* text = "")
    {
        m_bytes += text;
        m_bytes += "\r\n";
    }
    void field(const char* label, const QString& value)
    {
        m_bytes += label;
        line(value);
    }
    // Notes take one line per paragraph, whatever line ends they hold.
    void notes(const QString& text)
    {
        QByteArray bytes = text.toLocal8Bit();
        if (bytes.contains('\r')) {
            bytes.replace("\r\n", "\n");
            bytes.replace('\r', '\n');
        }
        qsizetype start = 0;
        for (qsizetype end; (end = bytes.indexOf('\n', start)) >= 0; start = end + 1) {
            m_bytes.append(bytes.constData() + start, end - start);
            m_bytes += "\r\n";
        }
        m_bytes.append(bytes.constData() + start, bytes.size() - start);
        m_bytes += "\r\n";
    }

    [[nodiscard]] QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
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

QByteArray formatMinutes(const MinutesContent& m)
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
    return out.bytes();
}

std::optional<QByteArray> commentsOf(const QByteArray& file)
{
    // The heading stands on a line of its own; the first one is the editor's,
    // so nothing a reader appended can be mistaken for it.
    const QByteArray closing = closingLines();
    qsizetype at = 0;
    while ((at = file.indexOf(closing, at)) >= 0) {
        if (at == 0 || file.at(at - 1) == '\n')
            return file.sliced(at + closing.size());
        at += 1;
    }
    return std::nullopt;
}

void saveMinutes(const QString& path, const QByteArray& minutes)
{
    if (isPathTooLong(path))
        throw UserError(QStringLiteral("Invalid filename"));
    if (QFileInfo(path).isDir())
        throwFileError(EISDIR, path);

    // The old file stays locked until the new one has taken its place, so a
    // comment cannot be appended to it in between and lost.
    std::optional<TextFileReader> old;
    QByteArray carriedOver;
    if (QFileInfo::exists(path)) {
        old.emplace(path, FileLock::Exclusive);
        const QByteArray previous = old->readAll();
        if (const std::optional<QByteArray> comments = commentsOf(previous)) {
            carriedOver = *comments;
        } else {
            AtomicFileWriter backup(path + QStringLiteral(".bak"));
            backup.write(previous);
            backup.commit();
        }
    }

    AtomicFileWriter writer(path);
    writer.write(minutes);
    writer.write(carriedOver);
#ifdef _WIN32
    // Windows replaces no file that is open; the lock ends a moment early.
    old.reset();
#endif
    writer.commit();
}

} // namespace quillery
