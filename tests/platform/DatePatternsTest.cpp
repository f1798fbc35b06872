/*
 * Checks the six-digit and long forms of dates and times against fixed expected texts. The long
 * forms depend on Qt's default locale, which the whole process shares. The regional cases
 * therefore switch it through a scope object and format while that object lives.
 */
#include "DatePatterns.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace quillery;

namespace {

class WithLocale {
public:
    // The old default has to be read before the body replaces it; the destructor then puts it
    // back, also when a test leaves early.
    explicit WithLocale(const QLocale& locale)
        : m_previous(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~WithLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

TEST(DatePatterns, MmddyyIsTwoDigitsEach)
{
    EXPECT_EQ(formatMmddyy(QDate(2024, 3, 6)), QStringLiteral("030624"));
    EXPECT_EQ(formatMmddyy(QDate(2002, 12, 31)), QStringLiteral("123102"));
    EXPECT_EQ(formatMmddyy(QDate(2100, 1, 1)), QStringLiteral("010100"));
}

TEST(DatePatterns, LongFormsFollowTheRegionalSettings)
{
    const struct {
        QLocale locale;
        QTime time;
        const char* date;
        const char* longTime;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QTime(8, 15, 2),
         "Tuesday, March 12, 2002", "8:15:02 AM"},
        {QLocale(QLocale::English, QLocale::UnitedStates), QTime(20, 5, 0),
         "Tuesday, March 12, 2002", "8:05:00 PM"},
        {QLocale(QLocale::German, QLocale::Germany), QTime(8, 15, 2),
         "Dienstag, 12. M\xc3\xa4rz 2002", "08:15:02"},
    };
    for (const auto& c : cases) {
        // It needs a name: an unnamed temporary would restore the old locale before the formatting
        // below.
        const WithLocale locale(c.locale);
        EXPECT_EQ(formatLongDate(QDate(2002, 3, 12)).toStdString(), c.date);
        EXPECT_EQ(formatLongTime(c.time).toStdString(), c.longTime)
            << c.locale.name().toStdString();
    }
}
