#pragma once

class QPrinter;

namespace quillery {

// The viewer's print dialog goes through this service, so that tests can
// answer it without a screen (see ScopedPrintDialogService). It is apart from
// DialogService so that only a program that prints links the printing
// library.
class PrintDialogService {
public:
    virtual ~PrintDialogService() = default;

    // The print dialog for `printer`: the user picks the printer, may change
    // its properties and the number of copies, and confirms or cancels. It
    // offers no page range, no printing of a selection and no printing to a
    // file. True when the user confirmed; `printer` then holds the choice.
    [[nodiscard]] virtual bool printDialog(QPrinter& printer) = 0;
};

// The service in use: the real print dialog unless a test installed its own.
[[nodiscard]] PrintDialogService& printDialogs();

// Installs `service` for the lifetime of the object.
class ScopedPrintDialogService {
public:
    explicit ScopedPrintDialogService(PrintDialogService& service);
    ~ScopedPrintDialogService();

    ScopedPrintDialogService(const ScopedPrintDialogService&) = delete;
    ScopedPrintDialogService& operator=(const ScopedPrintDialogService&) = delete;

private:
    PrintDialogService* m_previous;
};

} // namespace quillery
