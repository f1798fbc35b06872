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
// closing heading and its underline, each a line of its own, whatever the
// file's line ends (CR LF, LF or a lone CR). Where the two lines are there
// more than once (notes or comments that repeat them), the editor's are
// the one pair that follows an empty line and is followed by the end of the
// file or an empty line, as the editor and the viewer write them. Nothing
// when `file` has no such pair, or where that leaves more than one or none,
// since then the editor's own cannot be told from the others.
[[nodiscard]] std::optional<QByteArray> commentsOf(const QByteArray& file);

// What a save did with the day's file that was there before.
struct MinutesSaveResult {
    // The copy of the old file kept beside the new one, under the name it
    // was written with (the file's path + ".bak", ".2.bak", ...); empty when
    // none was needed.
    QString backup;
    // The old file's readers' comments could not be told apart from its
    // minutes: the new file holds none of them, `backup` holds them all.
    bool commentsNotCarried = false;
};

// Writes the text `minutes` (formatMinutesText) to `path` so that no reader
// ever finds a partial file. A new file is UTF-8. When a file is already
// there, it is locked against the viewer while it is read and replaced:
// - its readers' comments (commentsOf) are carried over byte for byte to the
//   end of the new file, which takes the old file's encoding for that;
// - a file whose comments are not known, or a Windows-1252 file whose
//   comments would change their bytes because the new minutes hold
//   characters that Windows-1252 lacks or the whole would read as UTF-8
//   (the new file is UTF-8 then, the comments converted with their zero
//   bytes kept), is also kept whole beside it as `path` + ".bak" (or
//   ".2.bak" and so on, never replacing an earlier copy);
// - in a folder that takes no new file, the file is rewritten in place under
//   its lock, and holds its old bytes again should that fail.
// A symbolic link at `path` stays a link: the file it leads to is locked,
// replaced and kept beside where it lies (linkedFilePath), and a link that
// leads nowhere gives "File not found" with nothing written.
// After any failure the folder holds what it held before: the old file
// untouched, no temporary file, no new backup. Throws UserError with the file
// error messages; a path the platform cannot name gives "Invalid filename"
// before anything is touched.
MinutesSaveResult saveMinutes(const QString& path, const QString& minutes);

// saveMinutes(path, formatMinutesText(minutes)), with the same file, backups,
// result and errors; the text is put together as it is written, so a long
// meeting is not held in memory a second time.
MinutesSaveResult saveMinutes(const QString& path, const MinutesContent& minutes);

} // namespace quillery
