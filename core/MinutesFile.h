#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quillery {

// Notes as a minutes file takes them: plain text, paragraphs separated by
// "\n". They are the text itself, or a way to fetch it that the file's writer
// calls as it comes to them, or a few attendees ahead on threads of its own:
// the editor's window hands over its notes editors so, and the notes of a
// long meeting are never all held at once beside the editors. A fetch must
// therefore be safe to call on another thread while saveMinutes() runs.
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

// The readers' comments of a minutes file: everything after the editor's
// closing heading and its underline. Nothing when `file` has no such
// heading, or holds it more than once (notes or comments that repeat it),
// since then the editor's own cannot be told from the others.
[[nodiscard]] std::optional<QByteArray> commentsOf(const QByteArray& file);

// Writes the text `minutes` (formatMinutesText) to `path` so that no reader
// ever finds a partial file. A new file is UTF-8. When a file is already
// there, it is locked against the viewer while it is read and replaced:
// - its readers' comments (commentsOf) are carried over byte for byte to the
//   end of the new file, which takes the old file's encoding for that;
// - a file whose comments are not known, or a Windows-1252 file whose
//   comments cannot keep their bytes because the new minutes hold characters
//   that Windows-1252 lacks (the new file is UTF-8 then, the comments
//   converted), is also kept whole beside it as `path` + ".bak" (or ".2.bak"
//   and so on, never replacing an earlier copy);
// - in a folder that takes no new file, the file is rewritten in place under
//   its lock, and holds its old bytes again should that fail.
// After any failure the folder holds what it held before: the old file
// untouched, no temporary file, no new backup. Throws UserError with the file
// error messages; a path the platform cannot name gives "Invalid filename"
// before anything is touched.
void saveMinutes(const QString& path, const QString& minutes);

// saveMinutes(path, formatMinutesText(minutes)), with the same file, backups
// and errors; the text is put together as it is written, so a long meeting
// is not held in memory a second time.
void saveMinutes(const QString& path, const MinutesContent& minutes);

} // namespace quillery
