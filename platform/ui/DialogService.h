#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace quillery {

// Error shows the error icon, Information the information icon, Notice none.
enum class MessageKind { Error, Information, Notice };

// Every message box, input box and folder picker of the programs goes through
// this service, so that tests can answer them without a screen (see
// ScopedDialogService). The print dialog, which only the viewer shows, has a
// service of its own (PrintDialogService), so that the editor loads no
// printing library.
class DialogService {
public:
    virtual ~DialogService() = default;

    // A message box with one OK button and the icon of `kind`.
    virtual void showMessage(MessageKind kind, const QString& caption, const QString& text) = 0;

    // The same box with a check box captioned `checkBox` below the text, not
    // ticked. True when it was ticked as the box closed.
    [[nodiscard]] virtual bool showMessageWithCheckBox(MessageKind kind, const QString& caption,
                                                       const QString& text,
                                                       const QString& checkBox) = 0;

    // A question with Yes and No, No the default. True for Yes.
    [[nodiscard]] virtual bool askYesNo(const QString& caption, const QString& text) = 0;

    // The modal input box: one field of at most 255 characters starting with
    // `initial`, OK (default) and Cancel. The field's text for OK, the empty
    // text for Cancel or closing.
    [[nodiscard]] virtual QString inputBox(const QString& caption, const QString& prompt,
                                           const QString& initial) = 0;

    // The modal password box: `caption`, `prompt` and one field that shows
    // each character typed as a dot, starting empty, OK (default) and Cancel.
    // The field's text for OK, nothing for Cancel or closing.
    [[nodiscard]] virtual std::optional<QString> passwordBox(const QString& caption,
                                                             const QString& prompt) = 0;

    // The modal folder picker with `title` above it: it shows the whole file
    // system, opens with no folder preselected and confirms only folders. The
    // full path of the confirmed folder; nothing for Cancel or closing.
    [[nodiscard]] virtual std::optional<QString> chooseFolder(const QString& title) = 0;
};

// The service in use: the real dialogs unless a test installed its own.
[[nodiscard]] DialogService& dialogs();

// Installs `service` for the lifetime of the object.
class ScopedDialogService {
public:
    explicit ScopedDialogService(DialogService& service);
    ~ScopedDialogService();

    ScopedDialogService(const ScopedDialogService&) = delete;
    ScopedDialogService& operator=(const ScopedDialogService&) = delete;

private:
    DialogService* m_previous;
};

} // namespace quillery
