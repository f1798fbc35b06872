/*
 * Drives the modal password box from within: a zero-delay timer queued before the blocking call
 * fires in the box's own event loop, types the case's text, notes what the box shows and presses a
 * button. The checks run once the call has returned.
 */
#include "DialogService.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace quillery;

TEST(PasswordBox, ShowsDotsAndGivesWhatWasTypedForOkAndNothingForCancel)
{
    // An empty password confirmed with OK gives an empty string, which must stay distinct from the
    // nullopt of Cancel.
    const struct {
        QString typed;
        QString button;
        std::optional<QString> result;
    } cases[] = {
        {QStringLiteral("Corr3ct horse"), QStringLiteral("OK"), QStringLiteral("Corr3ct horse")},
        {QString(), QStringLiteral("OK"), QString()},
        {QStringLiteral("secret"), QStringLiteral("Cancel"), std::nullopt},
    };
    for (const auto& c : cases) {
        bool shown = false;
        QString caption;
        QString prompt;
        // Starts as Normal so that a box without the named field fails the echo check below.
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QString displayed;
        // Must be queued before passwordBox, which does not return until the box is closed.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr)
                return;
            shown = true;
            caption = box->windowTitle();
            prompt = box->findChild<QLabel*>()->text();
            auto* field = box->findChild<QLineEdit*>(QStringLiteral("PasswordField"));
            if (field != nullptr) {
                echo = field->echoMode();
                QTest::keyClicks(field, c.typed);
                displayed = field->displayText();
            }
            for (auto* button : box->findChildren<QPushButton*>()) {
                if (button->text() == c.button)
                    button->click();
            }
        });
        const std::optional<QString> result = dialogs().passwordBox(
            QStringLiteral("Question"), QStringLiteral("Password for keeper at localhost:"));

        const std::string name = c.typed.toStdString() + " " + c.button.toStdString();
        // Stops the test here, since without a box the noted values are only their defaults.
        ASSERT_TRUE(shown) << name;
        EXPECT_EQ(result, c.result) << name;
        EXPECT_EQ(caption, QStringLiteral("Question")) << name;
        EXPECT_EQ(prompt, QStringLiteral("Password for keeper at localhost:")) << name;
        EXPECT_EQ(echo, QLineEdit::Password) << name;
        EXPECT_EQ(displayed.size(), c.typed.size()) << name << ": one dot per character";
        // Skipped for empty input, because every string contains the empty string; "secret" is
        // checked by "sec".
        if (!c.typed.isEmpty()) {
            EXPECT_FALSE(displayed.contains(c.typed.left(3))) << name << ": the text is not shown";
        }
    }
}
