#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace quillery {

// Notes as a minutes file takes them: plain text, paragraphs separated by
// "\n". They are the text itself, or a way to fetch it that the file's writer
// calls as it comes to them: the editor's window hands over its notes
// editors so, and the notes of a long meeting are never all held at once
// beside the editors.
class MinutesNotes {
public:
    MinutesNotes() = default;
    // Text stands for itself.
    MinutesNotes(QString text)
        : m_text(std::move(text))
    {
    }
    explicit MinutesNotes(std::function<QString()> fetch)
        : m_fetch(std::move(fetch))
    {
    }

    [[nodiscard]] QString text() const { return m_fetch ? m_fetch() : m_text; }

private:
    QString m_text;
    std::function<QString()> m_fetch;
};

// What one day's minutes hold, as the editor's window shows it at the moment
// of saving.
struct MinutesContent {
    struct CustomField {
        QString caption;
        QString value;
    };
    struct Attendee {
        QString name;
        MinutesNotes notes;
    };

    QString company;
    QString date; // the long date of saving
    QString time; // the long time of saving
    QString topics;
    QString daysAccidentFree;
    QString complaints;
    QString oldestPastDue;
    std::array<CustomField, 6> customFields;
    QString salesGoal;
    QString salesActual;
    QString productionGoal;
    QString productionActual;
    // The first attendee, then the others in the order they were added.
    std::vector<Attendee> attendees;
    MinutesNotes safetyNotes;
};

// The lines that close the editor's part of a minutes file; readers'
// comments follow them.
inline constexpr auto ClosingHeading = "Comments/Suggetions/Opinions";
inline constexpr auto ClosingUnderline = "============================";

// The text of the minutes file as the editor writes it: every line ending in
// CR LF, the values exactly as they stand (a line break in a one-line value
// becomes a space), notes one line per paragraph. A custom field is written
// only when its caption differs from its own default ("Custom1" for the
// first, and so on).
[[nodiscard]] QString formatMinutesText(const MinutesContent& minutes);

// formatMinutesText() as the bytes of a new file, in UTF-8.
[[nodiscard]] QByteArray formatMinutes(const MinutesContent& minutes);

// Hands the text of formatMinutesText() to `put` in pieces, in order, each
// notes' text fetched as it comes: a long meeting's text is never held whole.
void formatMinutesInPieces(const MinutesContent& minutes,
                           const std::function<void(QStringView)>& put);

} // namespace quillery
