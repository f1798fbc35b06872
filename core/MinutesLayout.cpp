/*
 * Turns a day's minutes into the text of the file, as a run of pieces handed to a callback.
 * formatMinutesInPieces alone fixes the order of headings, values and notes, and sends them
 * through LineWriter, which closes each line with CR LF. formatMinutesText joins those pieces into
 * one string and formatMinutes encodes that string, so a change of layout made in the one function
 * reaches all three.
 */
#include "MinutesLayout.h"

#include "LineBreaks.h"
#include "TextEncoding.h"

namespace quillery {

namespace {

// Puts the lines of the minutes file together, a piece at a time.
class LineWriter {
public:
    explicit LineWriter(const std::function<void(QStringView)>& put)
        : m_put(put)
    {
    }

    // A one-line item: a line break that slipped into a one-line value would
    // end the line early and break the file's CR LF rule.
    void line(const QString& text)
    {
        m_put(lineBreaksToSpaces(text));
        m_put(u"\r\n");
    }
    void line(const char* text = "")
    {
        // The piece views a temporary string, so the callback has to use or copy it before it
        // returns.
        m_put(QString::fromLatin1(text));
        m_put(u"\r\n");
    }
    void field(const char* label, const QString& value)
    {
        m_put(QString::fromLatin1(label));
        line(value);
    }
    // Notes take one line per paragraph, whatever line ends they hold: each
    // of CR LF, a lone CR and a lone LF becomes CR LF.
    void notes(const MinutesNotes& notes)
    {
        // Kept in a local because the views handed out below point into it, and fetched notes may
        // exist nowhere else.
        const QString text = notes.text();
        for (qsizetype start = 0;;) {
            const LineBreak end = nextLineBreak(text, start);
            m_put(QStringView(text).sliced(start, end.at - start));
            m_put(u"\r\n");
            // A break of length 0 marks the end of the text, reached after the last paragraph is
            // written: "a\nb" gives two lines, and empty notes still give one blank line.
            if (end.length == 0)
                return;
            start = end.next();
        }
    }

private:
    // Held by reference, so the callback must outlive the writer.
    const std::function<void(QStringView)>& m_put;
};

} // namespace

void formatMinutesInPieces(const MinutesContent& m, const std::function<void(QStringView)>& put)
{
    LineWriter out(put);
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
    // Two attendees Ann and Bob give "Attendees: Ann   Bob"; without attendees the label stands
    // alone.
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
        // The index starts at 0, so the first field is compared with "Custom1". A skipped field
        // loses its value and its blank line too.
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
    // These two lines must stay last: a save puts the carried-over comments straight after them.
    out.line(ClosingHeading);
    out.line(ClosingUnderline);
}

QString formatMinutesText(const MinutesContent& minutes)
{
    QString text;
    formatMinutesInPieces(minutes, [&text](QStringView piece) { text += piece; });
    return text;
}

QByteArray formatMinutes(const MinutesContent& minutes)
{
    return encodeText(formatMinutesText(minutes), TextEncoding::Utf8);
}

} // namespace quillery
