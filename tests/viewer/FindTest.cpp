/*
 * Drives the viewer by key, mouse and button press, and checks what a search leaves highlighted,
 * reported and listed. The first group of tests searches the file shown in the view: startWith()
 * writes and loads it, findWords() fills the box, a button or key runs the search, and selected()
 * and status() read back the result. The second group searches a folder of files: search() waits
 * for the run to end and rows() copies the list it produced. Steps within a test share the view's
 * cursor, so a search goes on from the selection the one before it left, and reordering steps
 * changes the expected hits.
 */
#include "ViewerFixture.h"

#include "CheckedFile.h"
#include "FileLock.h"
#include "FindBox.h"
#include "MinutesSearchWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTreeWidget>

#include <string>

using namespace quillery;
using quillery::test::press;

namespace {

// A day's minutes with the word three times, in three cases, and lines of
// both encodings.
const QByteArray ThreeForklifts = "Meeting Minutes for Harnock\r\n"
                                  "The forklift at dock 2 needs a battery.\r\n"
                                  "Call J\xc3\x9cRGEN about the Forklift.\r\n"
                                  "\r\n"
                                  "M\xfcller: the FORKLIFT is back.\r\n";

// The view's line (paragraph and line separators as line feeds) and the
// place in it where the selection starts, with the selected text: what the
// reader sees highlighted.
struct Selected {
    // Both numbers count from 0. The -1 defaults with an empty text mean that nothing is selected,
    // so a plain {} in a table of expected results stands for "no hit".
    int line = -1;
    int column = -1;
    QString text;

    friend bool operator==(const Selected&, const Selected&) = default;
    // Lets GoogleTest print the line, column and text when a comparison fails, instead of the raw
    // bytes of the struct.
    friend std::ostream& operator<<(std::ostream& out, const Selected& s)
    {
        return out << "line " << s.line << " column " << s.column << " \"" << s.text.toStdString()
                   << '"';
    }
};

class ViewerFind : public test::ViewerWindows {
protected:
    // Starts the viewer and loads `bytes` as today's file through the chooser.
    void startWith(const QByteArray& bytes)
    {
        // The name is the date as month, day and year, the same pattern that the test with 1,005
        // files builds with MMddyy. The file has to be there before the button below loads it.
        dir.write(QStringLiteral("031202.mnt"), bytes);
        start();
        press(form1->Form3->Button1);
        // An ASSERT in a helper leaves only the helper, not the test that called it, and it needs
        // a function that returns void.
        ASSERT_TRUE(dialogs.messages().empty());
    }

    // Works from the text before the selection: the line feeds in it give the line, and the
    // characters after the last one give the column. For "Forklift" in ThreeForklifts two line
    // feeds come before it and 22 characters follow the second, which gives {2, 22}.
    [[nodiscard]] Selected selected() const
    {
        const QTextCursor cursor = form1->Memo1->textCursor();
        if (!cursor.hasSelection())
            return {};
        // The replacement swaps one character for one, so positions taken from the cursor still
        // fit the text.
        const QString before = form1->Memo1->toPlainText()
                                   .left(cursor.selectionStart())
                                   .replace(QChar::LineSeparator, QLatin1Char('\n'));
        // On the first line lastIndexOf() gives -1, and adding 1 makes the line start at 0 without
        // a special case.
        const qsizetype lineStart = before.lastIndexOf(QLatin1Char('\n')) + 1;
        return {int(before.count(QLatin1Char('\n'))), int(before.size() - lineStart),
                cursor.selectedText()};
    }

    [[nodiscard]] QString status() const { return form1->FindBox1->Status->text(); }

    // Runs `action`; true when it opened the comment window (which is then
    // closed again at once).
    bool opensAComment(const std::function<void()>& action)
    {
        return withCommentWindow(action, [](TForm2&) {});
    }

    // Only fills in the box; the caller presses a button to search. The case option is set on
    // every call, so a check mark left by an earlier case in a table does not carry over.
    void findWords(const QString& words, bool matchCase = false)
    {
        form1->Find1->trigger();
        form1->FindBox1->WordsEdit->setText(words);
        form1->FindBox1->MatchCase->setChecked(matchCase);
    }
};

} // namespace

TEST_F(ViewerFind, TheFindBoxStandsBesideTheViewWithTheWordsLastSearched)
{
    startWith(ThreeForklifts);
    ASSERT_TRUE(activate(*form1));
    form1->Memo1->setFocus();
    EXPECT_FALSE(opensAComment([&] {
        QTest::keyClick(form1->Memo1, Qt::Key_F, Qt::ControlModifier);
    })) << "Ctrl+F is Find, not the start of a comment";
    FindBox& box = *form1->FindBox1;
    ASSERT_TRUE(box.isVisible());
    EXPECT_FALSE(box.isModal());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(box.FindNextButton->text(), QStringLiteral("Find Next"));
    EXPECT_TRUE(box.FindNextButton->isDefault());
    EXPECT_EQ(box.FindPreviousButton->text(), QStringLiteral("Find Previous"));
    EXPECT_EQ(box.CloseButton->text(), QStringLiteral("Close"));
    EXPECT_EQ(box.MatchCase->text(), QStringLiteral("Match &case"));
    EXPECT_FALSE(box.MatchCase->isChecked());
    // frameGeometry() takes in the title bar and borders, so the frames of the two windows may not
    // overlap either.
    EXPECT_FALSE(box.frameGeometry().intersects(form1->frameGeometry()))
        << "beside the view, not over it";

    // Typed into the box, the words search; nothing of it starts a comment.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_FALSE(opensAComment([&] {
        QTest::keyClicks(box.WordsEdit, QStringLiteral("forklift"));
        QTest::keyClick(box.WordsEdit, Qt::Key_Return);
    }));
    EXPECT_EQ(selected(), (Selected{1, 4, QStringLiteral("forklift")}));

    // Escape closes it; opened again, it holds the words, selected.
    QTest::keyClick(box.WordsEdit, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    form1->Find1->trigger();
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.WordsEdit->text(), QStringLiteral("forklift"));
    // With the old words selected, typing replaces them at once.
    EXPECT_EQ(box.WordsEdit->selectedText(), QStringLiteral("forklift"));
    press(box.CloseButton);
    EXPECT_FALSE(box.isVisible());
    // Typing in the box, searching and closing it must leave the file on disk as it was, byte for
    // byte.
    EXPECT_EQ(test::readBytes(todaysPath()), ThreeForklifts);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ViewerFind, FindNextAndPreviousGoFromHitToHitAndWrapAtTheEnds)
{
    startWith(ThreeForklifts);
    findWords(QStringLiteral("forklift"));
    const Selected first{1, 4, QStringLiteral("forklift")};
    const Selected second{2, 22, QStringLiteral("Forklift")};
    const Selected third{4, 12, QStringLiteral("FORKLIFT")};
    const QString passed = QStringLiteral("Passed the end of the file");
    FindBox& box = *form1->FindBox1;
    // Each step starts from the hit of the step before, so the rows only hold in this order. The
    // two wraps stand next to each other: next from the third hit reaches the first, and previous
    // from there returns to the third. A null QString equals an empty one, so the rows with
    // QString() also check that the wrap message is cleared by the next plain hit.
    const struct {
        const char* step;
        QPushButton* button;
        Selected selected;
        QString status;
    } steps[] = {
        {"next from the top", box.FindNextButton, first, QString()},
        {"next", box.FindNextButton, second, QString()},
        {"next", box.FindNextButton, third, QString()},
        {"next wraps to the top", box.FindNextButton, first, passed},
        {"previous wraps to the end", box.FindPreviousButton, third, passed},
        {"previous", box.FindPreviousButton, second, QString()},
        {"previous", box.FindPreviousButton, first, QString()},
    };
    for (const auto& s : steps) {
        press(s.button);
        EXPECT_EQ(selected(), s.selected) << s.step;
        EXPECT_EQ(status(), s.status) << s.step;
    }

    // Matching case, only the one in lower case: found again, past the end.
    form1->FindBox1->MatchCase->setChecked(true);
    // The selection is already on the lower-case word. The search goes on after it, passes
    // "Forklift" and "FORKLIFT" because their case differs, and comes round to where it began,
    // which is why a wrap is reported although the selection is unchanged.
    press(box.FindNextButton);
    EXPECT_EQ(selected(), first);
    EXPECT_EQ(status(), passed);

    // No hit: the selection stays.
    form1->FindBox1->WordsEdit->setText(QStringLiteral("crane"));
    press(box.FindNextButton);
    EXPECT_EQ(selected(), first);
    EXPECT_EQ(status(), QStringLiteral("Not found"));
    // Backwards too, a search without a hit says "Not found" and not that it passed the end.
    press(box.FindPreviousButton);
    EXPECT_EQ(selected(), first);
    EXPECT_EQ(status(), QStringLiteral("Not found"));
}

TEST_F(ViewerFind, LettersMatchInAnyCaseInBothEncodings)
{
    startWith(ThreeForklifts);
    const struct {
        QString words;
        bool matchCase;
        Selected selected;
    } cases[] = {
        {QStringLiteral("j\u00fcrgen"), false, {2, 5, QStringLiteral("J\u00dcRGEN")}},
        {QStringLiteral("m\u00dcLLER"), false, {4, 0, QStringLiteral("M\u00fcller")}},
        {QStringLiteral("M\u00fcller"), true, {4, 0, QStringLiteral("M\u00fcller")}},
        {QStringLiteral("j\u00fcrgen"), true, {}},
    };
    for (const auto& c : cases) {
        // Drops the selection of the case before and starts again from the top. Without it the
        // third case would start on its own hit and report a wrap, and the last would still show
        // the old selection instead of none.
        form1->Memo1->moveCursor(QTextCursor::Start);
        findWords(c.words, c.matchCase);
        press(form1->FindBox1->FindNextButton);
        EXPECT_EQ(selected(), c.selected) << c.words.toStdString();
        // The expected status follows from the expected selection: no text means "Not found", and
        // a hit searched for from the top never wraps, so its status is blank.
        EXPECT_EQ(status(), c.selected.text.isEmpty() ? QStringLiteral("Not found") : QString())
            << c.words.toStdString();
    }
}

TEST_F(ViewerFind, F3AndShiftF3FindWithTheBoxClosedOrOpen)
{
    startWith(ThreeForklifts);
    ASSERT_TRUE(activate(*form1));
    form1->Memo1->setFocus();
    // Before any words, F3 opens the box.
    EXPECT_FALSE(opensAComment([&] { QTest::keyClick(form1->Memo1, Qt::Key_F3); }));
    EXPECT_TRUE(form1->FindBox1->isVisible());
    form1->FindBox1->WordsEdit->setText(QStringLiteral("FORKLIFT"));
    // In the box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1->FindBox1));
    QTest::keyClick(form1->FindBox1->WordsEdit, Qt::Key_F3);
    EXPECT_EQ(selected(), (Selected{1, 4, QStringLiteral("forklift")}));
    form1->FindBox1->reject();

    // The box was the active window until now; the viewer has to be active, with the focus in the
    // view, before keys are sent to it again.
    ASSERT_TRUE(activate(*form1));
    form1->Memo1->setFocus();
    const struct {
        Qt::KeyboardModifiers modifiers;
        Selected selected;
    } keys[] = {
        {Qt::NoModifier, {2, 22, QStringLiteral("Forklift")}},
        {Qt::NoModifier, {4, 12, QStringLiteral("FORKLIFT")}},
        {Qt::NoModifier, {1, 4, QStringLiteral("forklift")}},
        {Qt::ShiftModifier, {4, 12, QStringLiteral("FORKLIFT")}},
    };
    for (const auto& k : keys) {
        EXPECT_FALSE(
            opensAComment([&] { QTest::keyClick(form1->Memo1, Qt::Key_F3, k.modifiers); }));
        EXPECT_EQ(selected(), k.selected);
        EXPECT_FALSE(form1->FindBox1->isVisible());
    }
}

// The view holds a big file in paragraphs of about 4,096 characters, put in
// a megabyte at a time: a hit deep in it, in the last piece, is found,
// selected and scrolled into sight.
TEST_F(ViewerFind, AHitDeepInABigFileIsFoundAndScrolledIntoSight)
{
    QByteArray bytes;
    // Three megabytes of lines without the searched word, so that the text needs several pieces
    // and the hit lands in the last.
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
        bytes += "Line " + QByteArray::number(i) + ": press 2 down, M\xfcller.\r\n";
    // Counted before the last line is added: the number of line feeds so far is the zero-based
    // number of the line that comes next.
    const int lines = int(bytes.count('\n'));
    bytes += "The forklift is back.\r\n";
    startWith(bytes);
    // At about 4,096 characters each, 3 MB makes some 750 paragraphs, so more than 100 shows that
    // the text really was split up.
    ASSERT_GT(form1->Memo1->document()->blockCount(), 100);
    findWords(QStringLiteral("FORKLIFT"));
    press(form1->FindBox1->FindNextButton);
    EXPECT_EQ(selected(), (Selected{lines, 4, QStringLiteral("forklift")}));
    EXPECT_GT(form1->Memo1->verticalScrollBar()->value(), 0);
    // cursorRect() is in viewport coordinates, so this holds only if the hit itself is in sight,
    // not merely if the view has moved.
    EXPECT_TRUE(form1->Memo1->viewport()->rect().contains(form1->Memo1->cursorRect()));
    // The word stands in the file once, so going back from it runs past the top and round to the
    // same hit.
    press(form1->FindBox1->FindPreviousButton);
    EXPECT_EQ(status(), QStringLiteral("Passed the end of the file"));
}

namespace {

// The line of the view (not the paragraph, which holds many) that the
// selection of `cursor` starts in.
QString lineOf(const QTextCursor& cursor)
{
    // Takes the block of the cursor's position, so the selection has to lie within one paragraph.
    // Example: in "Press 2 down.", "Call JÜRGEN: FORKLIFT at dock 2." and a third line, joined by
    // line separators, FORKLIFT is at 27; the separators around it are at 13 and 46, so mid(14,
    // 32) returns the second line.
    const QString paragraph = cursor.block().text();
    const qsizetype at = cursor.selectionStart() - cursor.block().position();
    const qsizetype start = paragraph.lastIndexOf(QChar::LineSeparator, at) + 1;
    const qsizetype end = paragraph.indexOf(QChar::LineSeparator, at);
    // The last line of a paragraph has no separator after it; a length of -1 then takes everything
    // to the end.
    return paragraph.mid(start, end < 0 ? -1 : end - start);
}

class FindInAllMinutes : public test::ViewerWindows {
protected:
    MinutesSearchWindow& window() { return *form1->SearchWindow; }

    // Opens the window with Ctrl+Shift+F and searches for `words`.
    void search(const QString& words)
    {
        ASSERT_TRUE(activate(*form1));
        form1->Memo1->setFocus();
        ASSERT_FALSE(withCommentWindow(
            [&] {
                QTest::keyClick(form1->Memo1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
            },
            [](TForm2&) {}))
            << "Ctrl+Shift+F is Find in All Minutes, not the start of a comment";
        ASSERT_TRUE(window().isVisible());
        // The case option is left alone, so a test that wants it sets it before calling search().
        window().WordsEdit->setText(words);
        press(window().FindButton);
        // The search runs while events are handled; qWaitFor() keeps handling them and gives up
        // after 10 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isSearching(); }, 10000));
    }

    [[nodiscard]] std::vector<std::vector<std::string>> rows()
    {
        // One entry per row with its three columns: the file name, the count or the reason there
        // is none, and the first line with a hit. They are std::string so that a failed comparison
        // prints readable text.
        std::vector<std::vector<std::string>> shown;
        for (int i = 0; i < window().Results->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = window().Results->topLevelItem(i);
            shown.push_back({row->text(0).toStdString(), row->text(1).toStdString(),
                             row->text(2).toStdString()});
        }
        return shown;
    }
};

} // namespace

TEST_F(FindInAllMinutes, TheFilesThatHoldTheWordsAreListedNewestFirstAndAChosenOneIsShown)
{
    // The oldest file has the highest name, so sorting by name instead of by date would put it
    // first and fail the test.
    dir.write(QStringLiteral("123101.mnt"), "Old news: the forklift was ordered.\r\n");
    dir.write(QStringLiteral("031102.mnt"), "Nothing of the kind.\r\n");
    dir.write(QStringLiteral("030802.mnt"),
              "Press 2 down.\r\nCall J\xdcRGEN: FORKLIFT at dock 2.\r\nThe forklift again.\r\n");
    dir.write(QStringLiteral("031202.mnt"), "The Forklift is back.\r\n");
    const QString held = dir.write(QStringLiteral("030102.mnt"), "A forklift, being written.\r\n");
    start();
    press(form1->Form3->Button1);
    // Holds the exclusive lock until the end of the test, so both searches below find this file
    // locked.
    const CheckedFile editor(held, "r+b", FileLock::Exclusive);

    search(QStringLiteral("forklift"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Find in All Minutes"));
    EXPECT_TRUE(window().FindButton->isDefault());
    EXPECT_FALSE(window().MatchCase->isChecked());
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{
                          {"031202.mnt", "1", "The Forklift is back."},
                          {"030802.mnt", "2", "Call J\u00dcRGEN: FORKLIFT at dock 2."},
                          {"030102.mnt", "Locked by another program", ""},
                          {"123101.mnt", "1", "Old news: the forklift was ordered."},
                      }));
    // The count takes in the locked file and the one without a hit, which gets no row.
    EXPECT_EQ(window().Progress->text(), QStringLiteral("Searched 5 of 5 files"));

    // The second row, chosen with Enter, is shown with its first hit; F3
    // goes on in it.
    window().Results->setFocus();
    window().Results->setCurrentItem(window().Results->topLevelItem(1));
    QTest::keyClick(window().Results, Qt::Key_Return);
    // Find is the default button of this window, so Enter in the list could otherwise press it as
    // well.
    EXPECT_FALSE(window().isSearching()) << "Enter on a row does not search again";
    EXPECT_EQ(form1->CurrentMinutesPath, dir.file(QStringLiteral("030802.mnt")));
    const QTextCursor hit = form1->Memo1->textCursor();
    EXPECT_EQ(hit.selectedText(), QStringLiteral("FORKLIFT"));
    EXPECT_EQ(lineOf(hit), QStringLiteral("Call J\u00dcRGEN: FORKLIFT at dock 2."));
    ASSERT_TRUE(activate(*form1));
    // The words were typed in the search window, not in the Find box; choosing a row must hand
    // them on for F3 to use.
    QTest::keyClick(form1->Memo1, Qt::Key_F3);
    EXPECT_EQ(form1->Memo1->textCursor().selectedText(), QStringLiteral("forklift"));
    EXPECT_EQ(lineOf(form1->Memo1->textCursor()), QStringLiteral("The forklift again."));

    // A double click on another row shows that file; the locked row shows none.
    const QPoint newest =
        window().Results->visualItemRect(window().Results->topLevelItem(0)).center();
    // visualItemRect() gives viewport coordinates, so the mouse events go to the viewport. The
    // single click first moves the current row from the second to this one.
    QTest::mouseClick(window().Results->viewport(), Qt::LeftButton, {}, newest);
    QTest::mouseDClick(window().Results->viewport(), Qt::LeftButton, {}, newest);
    EXPECT_EQ(form1->CurrentMinutesPath, dir.file(QStringLiteral("031202.mnt")));
    EXPECT_EQ(form1->Memo1->textCursor().selectedText(), QStringLiteral("Forklift"));
    // Choosing the locked row leaves the file from the double click in the view and, as checked
    // below, shows no message.
    window().ChooseRow(window().Results->topLevelItem(2));
    EXPECT_EQ(form1->CurrentMinutesPath, dir.file(QStringLiteral("031202.mnt")));
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'|').toStdString();

    // Matching case.
    window().MatchCase->setChecked(true);
    search(QStringLiteral("FORKLIFT"));
    // Two files drop out because their word is in another case, and the count of 030802.mnt falls
    // from 2 to 1. The locked file is still listed, since its contents cannot be compared either
    // way.
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{
                          {"030802.mnt", "1", "Call J\u00dcRGEN: FORKLIFT at dock 2."},
                          {"030102.mnt", "Locked by another program", ""},
                      }));
}

TEST_F(FindInAllMinutes, StopEndsALongSearchWithTheRowsFoundSoFar)
{
    // Names run back one day at a time from 12 March 2002. Even days from 0 to 1004 hold the word,
    // which makes 503 hits, the newest file among them.
    for (int day = 0; day < 1005; ++day) {
        const QDate date = QDate(2002, 3, 12).addDays(-day);
        dir.write(date.toString(QStringLiteral("MMddyy")) + QStringLiteral(".mnt"),
                  day % 2 == 0 ? "The forklift.\r\n" : "Press 2.\r\n");
    }
    start();
    form1->FindInAllMinutes1->trigger();
    window().WordsEdit->setText(QStringLiteral("forklift"));
    press(window().FindButton);
    // Checked before events are handled again: pressing Find only starts the search, so no file
    // has been counted yet.
    EXPECT_TRUE(window().isSearching());
    EXPECT_TRUE(window().StopButton->isEnabled());
    EXPECT_EQ(window().Progress->text(), QStringLiteral("Searched 0 of 1,005 files"));
    // The window answers while it searches: a click on Stop ends the search.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().Results->topLevelItemCount() > 0; }));
    press(window().StopButton);
    EXPECT_FALSE(window().isSearching());
    EXPECT_FALSE(window().StopButton->isEnabled());
    const int found = window().Results->topLevelItemCount();
    // Fewer than all 503 hits shows that Stop cut the search short rather than coming after its
    // end.
    EXPECT_LT(found, 503);
    EXPECT_EQ(window().Results->topLevelItem(0)->text(0), QStringLiteral("031202.mnt"));
    EXPECT_TRUE(window().Progress->text().startsWith(QStringLiteral("Stopped after ")))
        << window().Progress->text().toStdString();
    EXPECT_TRUE(window().Progress->text().endsWith(QStringLiteral(" of 1,005 files")));
    // Gives work still queued from the stopped search a chance to run; it must not add a row.
    QCoreApplication::processEvents();
    EXPECT_EQ(window().Results->topLevelItemCount(), found) << "nothing more after Stop";

    // Run to the end, every other file.
    press(window().FindButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isSearching(); }, 10000));
    // Exactly 503, so the rows left from the stopped search were cleared and not added to.
    EXPECT_EQ(window().Results->topLevelItemCount(), 503);
    EXPECT_EQ(window().Progress->text(), QStringLiteral("Searched 1,005 of 1,005 files"));
}
