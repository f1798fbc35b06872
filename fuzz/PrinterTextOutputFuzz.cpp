// The viewer's printing: text written to the printer in chunks of any size
// comes out with every character drawn once, in order, at positions on the
// page, no line reaching below it (but one at the top of a page lower than a
// line), and the output always finishes, without a blank last page.
//
// The input's first seven bytes give the page and the writing: page width
// and height (two bytes each, little end first), the font's character width
// and height, and a byte whose bit 0 makes the rest UTF-16 code units
// (lone surrogate halves included) instead of UTF-8 and which seeds the
// chunking: the text goes out in pieces through write(), writeLine() and
// flush(), so that runs cross the output's buffer at every place.

#include "FuzzSupport.h"
#include "PrintDevice.h"
#include "PrinterTextOutput.h"

#include <QSize>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace quillery;
using namespace quillery::fuzz;

namespace {

// A character outside the basic plane is one character in two halves.
[[nodiscard]] qsizetype characterCount(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

[[nodiscard]] bool isControl(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\f' || c == u'\t';
}

// Pages of a fixed-width font that check every call against what was
// written: `expected` is the written text without the characters that move
// the pen, which the drawn runs must spell out, one after the other.
class CheckingDevice final : public PrintDevice {
public:
    CheckingDevice(int pageWidth, int pageHeight, int characterWidth, int characterHeight)
        : m_pageWidth(pageWidth)
        , m_pageHeight(pageHeight)
        , m_characterWidth(characterWidth)
        , m_characterHeight(characterHeight)
    {
    }

    QString expected;
    // For each character of `expected`: whether it is the first half of a
    // character outside the basic plane.
    std::vector<bool> pairStarts;

    [[nodiscard]] int pageWidth() const override { return m_pageWidth; }
    [[nodiscard]] int pageHeight() const override { return m_pageHeight; }
    [[nodiscard]] int characterHeight() const override { return m_characterHeight; }
    [[nodiscard]] int averageCharacterWidth() const override { return m_characterWidth; }

    [[nodiscard]] QSize textExtent(QStringView text) const override
    {
        FUZZ_CHECK(!m_ended);
        return {int(characterCount(text)) * m_characterWidth, m_characterHeight};
    }

    void drawText(int x, int y, QStringView text) override
    {
        FUZZ_CHECK(!m_ended);
        FUZZ_CHECK(!text.isEmpty());
        // In order, each character once.
        FUZZ_CHECK(m_drawn + text.size() <= expected.size());
        FUZZ_CHECK(QStringView(expected).sliced(m_drawn, text.size()) == text);
        m_drawn += text.size();
        // The two halves of a character are drawn together.
        FUZZ_CHECK(!pairStarts[std::size_t(m_drawn - 1)]);
        const qsizetype first = m_drawn - text.size();
        FUZZ_CHECK(first == 0 || !pairStarts[std::size_t(first - 1)]);
        // On the page; only a character wider than the whole page sticks out,
        // on a line of its own.
        FUZZ_CHECK(x >= 0 && y >= 0 && (y + m_characterHeight <= m_pageHeight || y == 0));
        const qsizetype width = characterCount(text) * m_characterWidth;
        FUZZ_CHECK(x + width <= m_pageWidth || (x == 0 && characterCount(text) == 1));
        ++m_draws;
        m_pageBlank = false;
    }

    void newPage() override
    {
        FUZZ_CHECK(!m_ended);
        ++m_pages;
        m_pageBlank = true;
    }

    void endDocument() override
    {
        FUZZ_CHECK(!m_ended);
        // Only the first page may be left without text, when nothing is.
        FUZZ_CHECK(!m_pageBlank);
        m_ended = true;
    }

    [[nodiscard]] qsizetype drawn() const { return m_drawn; }
    [[nodiscard]] qsizetype draws() const { return m_draws; }
    [[nodiscard]] qsizetype pages() const { return m_pages; }
    [[nodiscard]] bool ended() const { return m_ended; }

private:
    int m_pageWidth;
    int m_pageHeight;
    int m_characterWidth;
    int m_characterHeight;
    qsizetype m_drawn = 0;
    qsizetype m_draws = 0;
    qsizetype m_pages = 0;
    bool m_ended = false;
    bool m_pageBlank = false;
};

// Decides the chunking, the same way for the same input.
class Chunker {
public:
    explicit Chunker(std::uint32_t seed)
        : m_state(seed * 2654435761u + 1)
    {
    }
    [[nodiscard]] std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

private:
    std::uint32_t m_state;
};

void appendVisible(CheckingDevice& device, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isControl(text[i]))
            continue;
        device.expected.append(text[i]);
        device.pairStarts.push_back(text[i].isHighSurrogate() && i + 1 < text.size() &&
                                    text[i + 1].isLowSurrogate());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t Header = 7;
    if (size < Header)
        return 0;
    const int pageWidth = 1 + (data[0] | data[1] << 8) % 4000;
    const int pageHeight = 1 + (data[2] | data[3] << 8) % 6000;
    const int characterWidth = 1 + data[4] % 40;
    const int characterHeight = 1 + data[5] % 60;
    const QString text = inputText(data + Header, size - Header, (data[6] & 1) != 0);
    Chunker chunker(data[6]);

    CheckingDevice device(pageWidth, pageHeight, characterWidth, characterHeight);
    // The drawn runs are checked as they come, so the device is told first
    // what will be written.
    struct Piece {
        QStringView text;
        int how; // 0 write, 1 writeLine, 2 write then flush
    };
    std::vector<Piece> pieces;
    qsizetype controls = 0;
    for (QStringView rest = text; !rest.isEmpty();) {
        const std::uint32_t r = chunker.next();
        qsizetype n = std::min<qsizetype>(rest.size(), 1 + r % 300);
        // Callers write whole characters.
        if (n < rest.size() && rest[n - 1].isHighSurrogate() && rest[n].isLowSurrogate())
            ++n;
        const int how = (r >> 16) % 8 == 0 ? 1 : (r >> 16) % 8 == 1 ? 2 : 0;
        pieces.push_back({rest.first(n), how});
        appendVisible(device, rest.first(n));
        for (const QChar c : rest.first(n))
            controls += isControl(c) ? 1 : 0;
        controls += how == 1 ? 2 : 0;
        rest = rest.sliced(n);
    }

    PrinterTextOutput output(device);
    for (const Piece& piece : pieces) {
        if (piece.how == 1) {
            output.writeLine(piece.text);
        } else {
            output.write(piece.text);
            if (piece.how == 2)
                output.flush();
        }
    }
    output.close();

    FUZZ_CHECK(device.ended());
    FUZZ_CHECK(device.drawn() == device.expected.size());
    FUZZ_CHECK(device.draws() <= device.expected.size());
    // Every new page comes from a line end, a form feed, a tab or a run that
    // went on to the next line.
    FUZZ_CHECK(device.pages() <= controls + device.draws());
    return 0;
}
