#pragma once

#include <QShowEvent>

class QWidget;

namespace quillery {

// Moves the window `window` so that it stands in the middle of the usable
// area of its screen: the screen of the window it belongs to (the active
// window for the programs' dialogs), or the primary screen. A window larger
// than that area keeps its title bar on the screen.
void centreOnScreen(QWidget& window);

// A dialog of kind `Dialog` (QDialog, QMessageBox) that shows itself centred
// on the screen rather than on the window it belongs to, as the programs'
// message and input boxes appear. It still stays on top of that window and is
// modal to it. The place is set once the dialog has its final size, which a
// message box only works out while it is being shown.
template <class Dialog> class ScreenCentred final : public Dialog {
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent* event) override
    {
        Dialog::showEvent(event);
        // A window shown again after being minimized keeps its place.
        if (!event->spontaneous())
            centreOnScreen(*this);
    }
};

} // namespace quillery
