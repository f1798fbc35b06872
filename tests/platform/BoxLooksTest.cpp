/*
 * Opens message, question, input and password boxes through dialogs() and checks the font and
 * width they really have on screen. The boxes are modal, so the call that shows one returns only
 * after it is closed. A zero timer set beforehand therefore examines the box from within its event
 * loop, stores the findings in a SeenBox and rejects the box, after which the test compares them.
 */
#include "DesignedFonts.h"
#include "DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace quillery;

namespace {

// `shown` tells a box that was examined from one that never appeared, for which the other fields
// keep their initial values.
struct SeenBox {
    bool shown = false;
    QFont font;
    QFont promptFont;
    int width = 0;
};

// Looks at the box once it is shown, then closes it.
void inspectBox(SeenBox* seen)
{
    // Has to be set before the box opens, since nothing after the modal call runs until the box
    // closes. `seen` is a bare pointer and must outlive the timer.
    QTimer::singleShot(0, [seen] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The timer can fire before the box is the active modal widget; it is then set again.
        if (box == nullptr)
            return inspectBox(seen);
        seen->shown = true;
        seen->font = box->font();
        if (const auto* prompt = box->findChild<QLabel*>())
            seen->promptFont = prompt->font();
        seen->width = box->width();
        box->reject();
    });
}

// The title as the desktop's title bar font measures it.
int titleWidth(const QString& title)
{
    return QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
}

} // namespace

// Every box speaks in the windows' designed face, and is wide enough for
// its whole title and the frame's icon and buttons beside it, however short
// its message.
TEST(Boxes, EveryBoxUsesTheDesignedFaceAndShowsItsWholeTitle)
{
    const QFont designed = designedFont(QStringLiteral("MS Sans Serif"), 8);
    const struct {
        const char* kind;
        std::function<void(const QString&)> show;
    } boxes[] = {
        {"error",
         [](const QString& title) {
             dialogs().showMessage(MessageKind::Error, title, QStringLiteral("Disk full."));
         }},
        {"notice",
         [](const QString& title) {
             dialogs().showMessage(MessageKind::Notice, title, QStringLiteral("Done"));
         }},
        {"question",
         [](const QString& title) { (void)dialogs().askYesNo(title, QStringLiteral("Close?")); }},
        {"input box",
         [](const QString& title) {
             (void)dialogs().inputBox(title, QStringLiteral("Name"), QString());
         }},
        {"password box",
         [](const QString& title) {
             (void)dialogs().passwordBox(title, QStringLiteral("Password:"));
         }},
    };
    for (const auto& box : boxes) {
        // The long title is far wider than any of the messages, so only a box that measures its
        // title passes.
        for (const QString& title :
             {QStringLiteral("Quillery Editor"),
              QStringLiteral("Quillery Editor - the minutes of the whole production meeting")}) {
            SeenBox seen;
            inspectBox(&seen);
            box.show(title);
            ASSERT_TRUE(seen.shown) << box.kind;
            EXPECT_EQ(seen.font, designed)
                << box.kind << ": " << seen.font.toString().toStdString();
            EXPECT_EQ(seen.promptFont, designed)
                << box.kind << ": " << seen.promptFont.toString().toStdString();
            EXPECT_GE(seen.width, titleWidth(title) + 100)
                << box.kind << ", " << title.toStdString();
        }
    }
}
