/*
 * Tests what the user gets to see of errors, notices and questions. Messages are collected by a
 * ScriptedDialogs object, which has to exist before the code that raises them, and are then read
 * back from it. Errors come either as plain text through withFullStop or as an exception thrown
 * while an event is delivered. The input box is modal, so its answer is scheduled before the call
 * that opens it.
 */
#include "ErrorHandler.h"
#include "Application.h"
#include "InputBox.h"
#include "ScriptedDialogs.h"
#include "UserError.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quillery;

// The last character decides, by its code compared with that of the full stop (0x2E). "!" (0x21)
// and ")" (0x29) sort before it and stay as they are, while "/" (0x2F), "5" (0x35) and letters,
// the accented one included, get a stop. An empty message stays empty.
TEST(ErrorHandler, FullStopIsAddedAfterCharactersThatSortAfterIt)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Disk full", "Disk full."},
        {"Unable to write to /opt/quillery/quilledit.INI",
         "Unable to write to /opt/quillery/quilledit.INI."},
        {"Ends with a stop.", "Ends with a stop."},
        {"Ends with a bang!", "Ends with a bang!"},
        {"(in brackets)", "(in brackets)"},
        {"I/O error 5", "I/O error 5."},
        {"path/", "path/."},
        {"", ""},
        {"caf\xc3\xa9", "caf\xc3\xa9."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withFullStop(QString::fromUtf8(c.message)).toStdString(), c.shown);
}

namespace {

// A control whose event handler fails, as a button's click handler may.
class FailingControl : public QObject {
public:
    bool event(QEvent* event) override
    {
        // Only the test's own event type fails; other events take the normal path below.
        if (event->type() == QEvent::User)
            throw UserError(QStringLiteral("Disk full"));
        return QObject::event(event);
    }
};

} // namespace

TEST(ErrorHandler, AnErrorInAHandlerIsShownAndTheProgramGoesOn)
{
    test::ScriptedDialogs dialogs;
    FailingControl control;

    // sendEvent delivers at once, so both messages are there without running an event loop. The
    // second event shows that the first exception did not end event handling.
    QEvent first(QEvent::User);
    QCoreApplication::sendEvent(&control, &first);
    QEvent second(QEvent::User);
    QCoreApplication::sendEvent(&control, &second);

    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages()[0].caption, applicationTitle());
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Disk full."));
}

TEST(ErrorHandler, NoticesHaveNoIconAndNoAddedStop)
{
    test::ScriptedDialogs dialogs;
    showNotice(
        QStringLiteral("Todays file was not found, please choose another file from the list"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Notice);
    EXPECT_EQ(
        dialogs.messages()[0].text,
        QStringLiteral("Todays file was not found, please choose another file from the list"));
}

namespace {

// Answers the input box once it is shown: types `text` and presses `button`.
void answerInputBox(const QString& text, const QString& button, bool* seen)
{
    // The timer fires only once an event loop runs, which is the one inside the modal box. By then
    // the caller's strings may be gone, so the lambda copies them; `seen` is copied as a pointer
    // and must outlive the timer.
    QTimer::singleShot(0, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        // The box is not up yet, so the attempt is scheduled again for a later turn of the loop.
        if (dialog == nullptr)
            return answerInputBox(text, button, seen);
        *seen = true;
        auto* field = dialog->findChild<QLineEdit*>();
        field->setText(text);
        // Buttons are matched by their exact text. Without a match nothing is pressed and the box
        // stays open, which keeps the test waiting.
        for (auto* candidate : dialog->findChildren<QPushButton*>()) {
            if (candidate->text() == button)
                candidate->click();
        }
    });
}

} // namespace

TEST(InputBox, OkGivesTheFieldCutAt255AndCancelGivesNothing)
{
    bool seen = false;
    answerInputBox(QString(300, QLatin1Char('a')), QStringLiteral("OK"), &seen);
    EXPECT_EQ(InputBox(QStringLiteral("Question"), QStringLiteral("Please Enter a Name"), QString(),
                       nullptr),
              QString(255, QLatin1Char('a')));
    EXPECT_TRUE(seen);

    // Reset, or the check after the second box would pass on the first box's answer.
    seen = false;
    answerInputBox(QStringLiteral("typed"), QStringLiteral("Cancel"), &seen);
    EXPECT_EQ(InputBox(QStringLiteral("Question"), QStringLiteral("Please Enter a Name"), QString(),
                       nullptr),
              QString());
    EXPECT_TRUE(seen);
}
