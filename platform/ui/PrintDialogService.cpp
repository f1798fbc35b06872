#include "PrintDialogService.h"

#include <QApplication>
#include <QPrintDialog>

#include <utility>

namespace quillery {

namespace {

// The system's print dialog, parented to the active window so that it stays
// on top of the program and is modal to it.
class QtPrintDialogService final : public PrintDialogService {
public:
    bool printDialog(QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    }
};

QtPrintDialogService g_qtPrintDialogs;
PrintDialogService* g_printDialogs = &g_qtPrintDialogs;

} // namespace

PrintDialogService& printDialogs()
{
    return *g_printDialogs;
}

ScopedPrintDialogService::ScopedPrintDialogService(PrintDialogService& service)
    : m_previous(std::exchange(g_printDialogs, &service))
{
}

ScopedPrintDialogService::~ScopedPrintDialogService()
{
    g_printDialogs = m_previous;
}

} // namespace quillery
