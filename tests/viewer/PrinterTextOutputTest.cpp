#include "PrinterTextOutput.h"
#include "QtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillery;

namespace {

// Pages of a fixed size in a font whose characters are 10 units wide and 12
// high, except "W" (300 wide, wider than any page here) and "T" (20 high).
// The average width is 10, so tab stops lie every 80 units. Records what is
// drawn as "x,y text", page ends as "page" and the job's end as "end".
class FixedWidthDevice final : public PrintDevice {
public:
    FixedWidthDevice(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }

    int pageWidth() const override { return m_width; }
    int pageHeight() const override { return m_height; }
    int characterHeight() const override { return 12; }
    int averageCharacterWidth() const override { return 10; }
    QSize textExtent(QStringView text) const override
    {
        int width = 0;
        int height = 12;
        for (const QChar c : text) {
            width += c == QLatin1Char('W') ? 300 : 10;
            if (c == QLatin1Char('T'))
                height = 20;
        }
        return {width, height};
    }
    void drawText(int x, int y, QStringView text) override
    {
        events.append(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(text));
    }
    void newPage() override { events.append(QStringLiteral("page")); }
    void endDocument() override { events.append(QStringLiteral("end")); }

    QStringList events;

private:
    int m_width;
    int m_height;
};

QStringList printed(int width, int height, const QStringList& lines)
{
    FixedWidthDevice device(width, height);
    PrinterTextOutput output(device);
    for (const QString& line : lines)
        output.writeLine(line);
    output.close();
    return device.events;
}

QString repeated(char c, int count)
{
    return QString(count, QLatin1Char(c));
}

// "x,y" followed by `count` times `c`.
QString drawn(int x, int y, char c, int count)
{
    return QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(repeated(c, count));
}

} // namespace

TEST(PrinterTextOutput, LaysOutLinesAsTheTextFileOnThePrinterDoes)
{
    const struct {
        const char* name;
        int width;
        int height;
        QStringList lines;
        QStringList events;
    } cases[] = {
        {"nothing written: one empty page", 200, 1000, {}, {"end"}},
        {"a line with text advances by its height plus 2",
         200,
         1000,
         {"abc", "de"},
         {"0,0 abc", "0,14 de", "end"}},
        {"an empty line advances by the character height",
         200,
         1000,
         {"", "x", "", "", "y"},
         {"0,12 x", "0,50 y", "end"}},
        {"a higher run raises the line's height",
         200,
         1000,
         {"a\tT", "b", "T\ta", "c"},
         {"0,0 a", "80,0 T", "0,22 b", "0,36 T", "80,36 a", "0,58 c", "end"}},
        {"tab stops every eight average widths, past X + 1",
         1000,
         1000,
         {"\tb", "a\tb", "aaaaaaa\tb", "aaaaaaaa\tb"},
         {"80,0 b", "0,14 a", "80,14 b", "0,28 aaaaaaa", "80,28 b", "0,42 aaaaaaaa", "160,42 b",
          "end"}},
        {"a tab beyond the page width starts a new line",
         200,
         1000,
         {"a\t\t\tb"},
         {"0,0 a", "0,14 b", "end"}},
        {"a carriage return only draws", 200, 1000, {"ab\rcd"}, {"0,0 ab", "20,0 cd", "end"}},
        {"a form feed starts a new page",
         200,
         1000,
         {"a\fb", "c"},
         {"0,0 a", "page", "0,0 b", "0,14 c", "end"}},
        {"a line wider than the page goes on, broken between characters",
         200,
         1000,
         {repeated('x', 45), "y"},
         {drawn(0, 0, 'x', 20), drawn(0, 14, 'x', 20), drawn(0, 28, 'x', 5), "0,42 y", "end"}},
        {"a character wider than the page stands on a line of its own",
         200,
         1000,
         {"W", "aWb"},
         {"0,0 W", "0,14 a", "0,28 W", "0,42 b", "end"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed(c.width, c.height, c.lines), c.events) << c.name;
}

TEST(PrinterTextOutput, ANewPageFollowsWhenYPassesThePageHeightLessTwoLines)
{
    // Text lines are 14 high: after six of them Y is 84, more than 100 - 2 * 14.
    QStringList textLines;
    for (int i = 1; i <= 8; ++i)
        textLines.append(QString::number(i));
    EXPECT_EQ(printed(200, 100, textLines),
              (QStringList{"0,0 1", "0,14 2", "0,28 3", "0,42 4", "0,56 5", "0,70 6", "page",
                           "0,0 7", "0,14 8", "end"}));

    // An empty line advances by the character height, 12, and leaves the
    // room of two such lines as a line of text leaves two of its own: the
    // seventh reaches Y 84, more than 100 - 2 * 12.
    QStringList emptyLines(9);
    emptyLines.append(QStringLiteral("x"));
    emptyLines.append(QStringLiteral("y"));
    EXPECT_EQ(printed(200, 100, emptyLines), (QStringList{"page", "0,24 x", "0,38 y", "end"}));
    QStringList sixEmpty(6);
    sixEmpty.append(QStringLiteral("x"));
    EXPECT_EQ(printed(200, 100, sixEmpty), (QStringList{"0,72 x", "end"}))
        << "x ends at 84, inside the page";
}

// Whatever the mix of empty lines and lines of text, every line ends inside
// the printable area, and the line ends after the last text begin no page.
TEST(PrinterTextOutput, NoLineReachesBelowThePageAndNoBlankPageFollowsTheText)
{
    const struct {
        const char* name;
        QStringList lines;
        QStringList events;
    } cases[] = {
        {"empty lines after a full page",
         {"1", "2", "3", "4", "5", "6", "", "", ""},
         {"0,0 1", "0,14 2", "0,28 3", "0,42 4", "0,56 5", "0,70 6", "end"}},
        {"empty lines that fill a page", QStringList(20), {"end"}},
        {"a form feed at the end", {"a\f"}, {"0,0 a", "end"}},
        {"empty lines between pages of text",
         {"1", "2", "3", "4", "5", "6", "", "", "", "", "", "", "", "7"},
         {"0,0 1", "0,14 2", "0,28 3", "0,42 4", "0,56 5", "0,70 6", "page", "page", "0,0 7",
          "end"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printed(200, 100, c.lines), c.events) << c.name;

    for (int empty = 0; empty < 9; ++empty) {
        QStringList lines;
        for (int i = 0; i < 30; ++i) {
            lines.append(QStringLiteral("line %1").arg(i));
            lines.append(QStringList(i % (empty + 1)));
        }
        for (const QString& event : printed(200, 100, lines)) {
            if (event == u"page" || event == u"end")
                continue;
            const int y = event.section(u',', 1).section(u' ', 0, 0).toInt();
            EXPECT_LE(y + 12, 100)
                << event.toStdString() << " after groups of up to " << empty << " empty lines";
        }
    }
}

TEST(PrinterTextOutput, LongTextIsDrawnInRunsOfTheBufferSize)
{
    // The runs continue one another on the same printed line.
    const QString line = repeated('a', 128) + repeated('b', 130);
    EXPECT_EQ(printed(10000, 1000, {line}),
              (QStringList{drawn(0, 0, 'a', 128), drawn(1280, 0, 'b', 128), drawn(2560, 0, 'b', 2),
                           "end"}));
    // A buffer filled by the line's last character and its CR draws the line
    // whole; the LF follows in the next filling.
    EXPECT_EQ(printed(10000, 1000, {repeated('c', 127), "d"}),
              (QStringList{drawn(0, 0, 'c', 127), "0,14 d", "end"}));

    // Writing without line ends collects across calls until the buffer fills.
    FixedWidthDevice device(10000, 1000);
    PrinterTextOutput output(device);
    for (int i = 0; i < 3; ++i)
        output.write(repeated('e', 50));
    EXPECT_EQ(device.events, QStringList{drawn(0, 0, 'e', 128)});
    output.close();
    EXPECT_EQ(device.events, (QStringList{drawn(0, 0, 'e', 128), drawn(1280, 0, 'e', 22), "end"}));
}

TEST(PrinterTextOutput, ACharacterInTwoHalvesIsNeverSplit)
{
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // 127 characters and then one in two halves: the buffer passes the 127 on
    // and takes the whole character into the next filling.
    const QString line = repeated('a', 127) + smile;
    const QStringList events = printed(10000, 1000, {line});
    ASSERT_EQ(events.size(), 3) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(events[0], drawn(0, 0, 'a', 127));
    EXPECT_EQ(events[1], QStringLiteral("1270,0 ") + smile);

    // Cut to fit the page from its end, the run keeps the character whole.
    const QStringList cut = printed(30, 1000, {QStringLiteral("ab") + smile});
    EXPECT_EQ(cut, (QStringList{"0,0 ab", QStringLiteral("0,14 ") + smile, "end"}));
}
