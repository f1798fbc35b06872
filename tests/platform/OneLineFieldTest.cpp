/*
 * Checks that a QLineEdit handed to keepOnOneLine shows a space for each line break, whether the
 * text comes from a paste, setText or insert. The first two tests use a bare field. The last
 * drives the real InputBox from a timer that is queued before the call, because the call returns
 * only once the box is closed.
 */
#include "OneLineField.h"
#include "InputBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillery;

namespace {

// Puts `text` on the clipboard and pastes it into `field` with Ctrl+V, as the
// user does.
void paste(QLineEdit& field, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    // A fatal assertion in a helper returns from the helper only, so the calling test still runs
    // its own checks.
    ASSERT_EQ(QGuiApplication::clipboard()->text(), text) << "the platform keeps no clipboard";
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

TEST(OneLineField, PastedLineBreaksBecomeSpacesWithTheCaretAfterThePastedText)
{
    const struct {
        const char* name;
        QString before;
        int caret;
        QString pasted;
        QString after;
        // Counted in the text after the change, not in the pasted one: "one\r\ntwo\r\n\r\nx" has
        // 13 characters, but its three CR LF pairs become one space each, which leaves the caret
        // at 10.
        int caretAfter;
    } cases[] = {
        {"CR LF", QString(), 0, QStringLiteral("a\r\nb"), QStringLiteral("a b"), 3},
        {"lone CR", QString(), 0, QStringLiteral("a\rb"), QStringLiteral("a b"), 3},
        {"lone LF", QString(), 0, QStringLiteral("a\nb"), QStringLiteral("a b"), 3},
        {"line separator", QString(), 0, QStringLiteral("a\u2028b"), QStringLiteral("a b"), 3},
        {"paragraph separator", QString(), 0, QStringLiteral("a\u2029b"), QStringLiteral("a b"), 3},
        {"several lines, each break a space", QString(), 0, QStringLiteral("one\r\ntwo\r\n\r\nx"),
         QStringLiteral("one two  x"), 10},
        {"into the middle of a text", QStringLiteral("xz"), 1, QStringLiteral("1\r\n2"),
         QStringLiteral("x1 2z"), 4},
        {"ending in a break, before other text", QStringLiteral("ab"), 1,
         QStringLiteral("\r\nc\r\n"), QStringLiteral("a c b"), 4},
        {"nothing to change", QStringLiteral("ab"), 2, QStringLiteral("cd"), QStringLiteral("abcd"),
         4},
    };
    for (const auto& c : cases) {
        QLineEdit field;
        keepOnOneLine(field);
        field.setText(c.before);
        field.setCursorPosition(c.caret);
        paste(field, c.pasted);
        EXPECT_EQ(field.text(), c.after) << c.name;
        EXPECT_EQ(field.cursorPosition(), c.caretAfter) << c.name;
        // setText clears the modified flag, so it is set here only if the paste still counts as
        // the user's edit after its breaks were replaced.
        EXPECT_TRUE(field.isModified()) << c.name;
    }
}

TEST(OneLineField, TextSetByTheProgramIsKeptOnOneLineToo)
{
    QLineEdit field;
    keepOnOneLine(field);
    field.setText(QStringLiteral("Acme\r\nLtd"));
    EXPECT_EQ(field.text(), QStringLiteral("Acme Ltd"));
    field.insert(QStringLiteral("\n."));
    EXPECT_EQ(field.text(), QStringLiteral("Acme Ltd ."));
}

TEST(OneLineField, TheInputBoxGivesPastedLinesAsOneLine)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr)
            return;
        shown = true;
        auto* field = box->findChild<QLineEdit*>();
        // The line separator at the end has to come back as the trailing space of "Jane Doe ".
        paste(*field, QStringLiteral("Jane\r\nDoe\u2028"));
        for (auto* button : box->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("OK"))
                button->click();
        }
    });
    EXPECT_EQ(InputBox(QStringLiteral("Question"), QStringLiteral("Please Enter a Name"), QString(),
                       nullptr),
              QStringLiteral("Jane Doe "));
    EXPECT_TRUE(shown);
}
