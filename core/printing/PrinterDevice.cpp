#include "PrinterDevice.h"

#include "PrintSubmission.h"
#include "UserError.h"

#include <QPrinter>

namespace quillery {

PrinterDevice::PrinterDevice(QPrinter& printer, const QFont& font)
    : m_printer(printer)
    // Asked before the job starts: while it runs, the print engine names its
    // own spool file as the output file.
    , m_toQueue(printer.outputFormat() == QPrinter::NativeFormat &&
                printer.outputFileName().isEmpty())
{
    if (printerName().isEmpty())
        throw UserError(QStringLiteral("There is no default printer currently selected"));
    // QPrinter::isValid() holds even where no job can start; the painter's
    // begin is what tells.
    if (!m_painter.begin(&m_printer))
        throw UserError(QStringLiteral("Cannot print to \"%1\"").arg(printerName()));
    m_painter.setFont(font);
    m_metrics.emplace(m_painter.fontMetrics());
    m_ascent = m_metrics->ascent();
    m_height = m_metrics->height();
}

PrinterDevice::~PrinterDevice()
{
    if (m_painter.isActive())
        m_painter.end();
}

QString PrinterDevice::printerName() const
{
    return m_printer.outputFormat() == QPrinter::PdfFormat ? m_printer.outputFileName()
                                                           : m_printer.printerName();
}

int PrinterDevice::pageWidth() const
{
    return m_printer.width();
}

int PrinterDevice::pageHeight() const
{
    return m_printer.height();
}

int PrinterDevice::characterHeight() const
{
    return m_height;
}

int PrinterDevice::averageCharacterWidth() const
{
    return m_metrics->averageCharWidth();
}

QSize PrinterDevice::textExtent(QStringView text) const
{
    return {m_metrics->horizontalAdvance(text.toString()), m_height};
}

void PrinterDevice::drawText(int x, int y, QStringView text)
{
    // Printer text is placed by its top left corner, Qt's by the baseline.
    m_painter.drawText(x, y + m_ascent, text.toString());
}

void PrinterDevice::newPage()
{
    if (!m_printer.newPage())
        throw UserError(QStringLiteral("Printing on \"%1\" failed").arg(printerName()));
}

void PrinterDevice::endDocument()
{
    // A job for a print queue is handed to the print system when the painter
    // ends; a queue that refuses it still lets the end succeed.
    if (!m_painter.end() || (m_toQueue && lastPrintSubmissionRefused()))
        throw UserError(QStringLiteral("Printing on \"%1\" failed").arg(printerName()));
}

} // namespace quillery
