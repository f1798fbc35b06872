#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace quillery {

// What one day's minutes hold, as the editor's window shows it at the moment
// of saving.
struct MinutesContent {
    struct CustomField {
        QString caption;
        QString value;
    };
    struct Attendee {
        QString name;
        QString notes; // plain text, paragraphs separated by "\n"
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
    QString safetyNotes; // plain text, paragraphs separated by "\n"
};

// The lines that close the editor's part of a minutes file; readers'
// comments follow them.
inline constexpr auto ClosingHeading = "Comments/Suggetions/Opinions";
inline constexpr auto ClosingUnderline = "============================";

// The minutes file as the editor writes it: every line ending in CR LF, the
// values as the locale's 8-bit text exactly as they stand, notes one line per
// paragraph. A custom field is written only when its caption differs from its
// own default ("Custom1" for the first, and so on).
[[nodiscard]] QByteArray formatMinutes(const MinutesContent& minutes);

// The readers' comments of a minutes file: everything after the editor's
// closing heading and its underline, or nothing when `file` has no such
// heading.
[[nodiscard]] std::optional<QByteArray> commentsOf(const QByteArray& file);

// Writes `minutes` to `path` so that no reader ever finds a partial file.
// When a file is already there, it is locked against the viewer while it is
// read and replaced; its readers' comments are carried over to the end of the
// new file, and a file without the closing heading is first kept beside it as
// `path` + ".bak". After any failure the old file is untouched and no
// temporary file is left. Throws UserError with the file error messages; a
// path the platform cannot name gives "Invalid filename" before anything is
// touched.
void saveMinutes(const QString& path, const QByteArray& minutes);

} // namespace quillery
