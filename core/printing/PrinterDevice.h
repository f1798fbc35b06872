#pragma once

#include "PrintDevice.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <optional>

class QPrinter;

namespace quillery {

// A Qt printer as the pages of printer text output: a painter on the printer
// in one font, whose point size Qt scales to the printer's resolution.
class PrinterDevice final : public PrintDevice {
public:
    // Starts the print job and its first page. Throws UserError
    // "There is no default printer currently selected" when the printer
    // names neither a printer nor an output file, and
    // `Cannot print to "<printer>"` when the job cannot be started.
    PrinterDevice(QPrinter& printer, const QFont& font);
    // Ends a job that endDocument() did not end.
    ~PrinterDevice() override;

    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    [[nodiscard]] int pageWidth() const override;
    [[nodiscard]] int pageHeight() const override;
    [[nodiscard]] int characterHeight() const override;
    [[nodiscard]] int averageCharacterWidth() const override;
    [[nodiscard]] QSize textExtent(QStringView text) const override;

    void drawText(int x, int y, QStringView text) override;
    // Throws `Printing on "<printer>" failed` when the printer refuses.
    void newPage() override;
    // Throws `Printing on "<printer>" failed` when the job cannot be ended or
    // the printer's queue refuses it.
    void endDocument() override;

private:
    [[nodiscard]] QString printerName() const;

    QPrinter& m_printer;
    // Whether the job goes to a print queue rather than a file.
    bool m_toQueue;
    QPainter m_painter;
    std::optional<QFontMetrics> m_metrics;
    int m_ascent = 0;
    int m_height = 0;
};

} // namespace quillery
