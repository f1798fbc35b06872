#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace quillery {

// The three date and time patterns the programs use. The long forms follow
// the user's regional settings (the default QLocale).

// "mmddyy": month, day and year as two digits each (6 March 2024: "030624").
[[nodiscard]] QString formatMmddyy(QDate date);

// "dddddd": the locale's long date ("Tuesday, March 12, 2002" under en_US).
[[nodiscard]] QString formatLongDate(QDate date);

// "tt": the locale's long time without a time-zone part ("8:15:02 AM" under
// en_US).
[[nodiscard]] QString formatLongTime(QTime time);

} // namespace quillery
