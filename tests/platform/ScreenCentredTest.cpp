#include "DialogService.h"
#include "ErrorHandler.h"
#include "InputBox.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quillery;

namespace {

// Where the real dialog that `show` brings up stood, once it was up.
struct Placement {
    bool shown = false;
    QPoint centre;
};

// Runs `show`, which is to show one modal dialog, looks at the dialog once it
// is up and closes it as the close box does.
Placement placementOf(const std::function<void()>& show)
{
    Placement seen;
    QObject context;
    std::function<void(int)> poll = [&](int polls) {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            if (polls < 500)
                QTimer::singleShot(10, &context, [&, polls] { poll(polls + 1); });
            return;
        }
        seen.shown = true;
        seen.centre = dialog->geometry().center();
        dialog->close();
    };
    QTimer::singleShot(0, &context, [&] { poll(0); });
    show();
    return seen;
}

// The programs' main windows stand at the top left of the screen, where a
// dialog centred on them would not be centred on the screen.
std::unique_ptr<QWidget> activeWindowAtTheTopLeft()
{
    auto window = std::make_unique<QWidget>();
    window->setGeometry(1, 0, 544, 382);
    window->show();
    window->activateWindow();
    const bool active =
        QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); });
    EXPECT_TRUE(active) << "the window did not become active";
    return window;
}

} // namespace

TEST(ScreenCentred, MessageAndInputBoxesStandInTheMiddleOfTheScreen)
{
    const struct {
        const char* name;
        bool withActiveWindow;
        std::function<void()> show;
    } cases[] = {
        {"notice", true,
         [] {
             showNotice(QStringLiteral(
                 "Todays file was not found, please choose another file from the list"));
         }},
        {"error", true, [] { showErrorMessage(QStringLiteral("Disk full")); }},
        {"question", true,
         [] {
             (void)dialogs().askYesNo(QStringLiteral("Quillery Editor"), QStringLiteral("Close?"));
         }},
        {"input box", true,
         [] {
             (void)dialogs().inputBox(QStringLiteral("Question"),
                                      QStringLiteral("Please Enter a Name"), QString());
         }},
        {"input box without an active window", false,
         [] {
             (void)InputBox(QStringLiteral("Question"), QStringLiteral("Please Enter a Name"),
                            QString(), nullptr);
         }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> window;
        if (c.withActiveWindow)
            window = activeWindowAtTheTopLeft();
        const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
        const QPoint screenCentre = screen->availableGeometry().center();
        const Placement seen = placementOf(c.show);
        ASSERT_TRUE(seen.shown) << c.name << ": no dialog appeared";
        EXPECT_LE((seen.centre - screenCentre).manhattanLength(), 2)
            << c.name << ": centred at " << seen.centre.x() << "," << seen.centre.y()
            << ", the screen at " << screenCentre.x() << "," << screenCentre.y();
    }
}
