#pragma once

#include <QSize>
#include <QStringView>

namespace quillery {

// The pages that printer text output draws on, in one font. Positions and
// sizes are device units, measured from the top left corner of the printable
// area.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    // The printable area.
    [[nodiscard]] virtual int pageWidth() const = 0;
    [[nodiscard]] virtual int pageHeight() const = 0;
    // The font's character height and average character width.
    [[nodiscard]] virtual int characterHeight() const = 0;
    [[nodiscard]] virtual int averageCharacterWidth() const = 0;
    // The width and height that `text` takes in the font.
    [[nodiscard]] virtual QSize textExtent(QStringView text) const = 0;

    // Draws `text` with its top left corner at (x, y).
    virtual void drawText(int x, int y, QStringView text) = 0;
    // Ends the page and begins the next. Throws UserError on failure.
    virtual void newPage() = 0;
    // Ends the last page and the print job. Throws UserError on failure.
    virtual void endDocument() = 0;
};

} // namespace quillery
