/*
 * Checks the replacing of one selected word and of a word throughout a document, and the way back
 * from both. Each replacement returns a TextReplacement, which holds a cursor selecting the new
 * text and a copy of the old; revertReplacements() needs nothing else to restore the document. The
 * tests therefore compare the text after the change, then the records, then the text after
 * reverting.
 */
#include "WordReplacements.h"
#include "QtPrinters.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace quillery;

namespace {

// The texts that `replacements` put in and took out, as "new<-old".
QStringList describe(const QList<TextReplacement>& replacements)
{
    QStringList texts;
    for (const TextReplacement& r : replacements)
        texts.append(r.inserted.selectedText() + QStringLiteral("<-") + r.previous);
    return texts;
}

// Covers `start` up to but not including `end`: the first call sets the anchor and the second
// moves only the position.
QTextCursor selection(QTextDocument& document, int start, int end)
{
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

TEST(WordReplacements, OneWordIsReplacedAndAnEmptyReplacementTakesTheSpacesBeforeIt)
{
    // With an empty replacement the spaces before the word go too: in "the  the line" the range 5
    // to 8 grows to take in both spaces, so `previous` is "  the". Spaces are not taken across a
    // paragraph break, so in the last case the two after "end" stay.
    const struct {
        const char* name;
        const char16_t* text;
        int start;
        int end;
        const char16_t* replacement;
        const char16_t* textAfter;
        const char16_t* previous;
    } cases[] = {
        {"a word", u"I saw the wrold.", 10, 15, u"world", u"I saw the world.", u"wrold"},
        {"a longer word", u"a wrold tour", 2, 7, u"wide world", u"a wide world tour", u"wrold"},
        {"a repeated word", u"the  the line", 5, 8, u"", u"the line", u"  the"},
        {"at the start of a paragraph", u"end  \nthe the", 6, 9, u"", u"end  \n the", u"the"},
    };
    for (const auto& c : cases) {
        QTextDocument document(QString::fromUtf16(c.text));
        const TextReplacement replaced =
            replaceWord(selection(document, c.start, c.end), QString::fromUtf16(c.replacement));
        EXPECT_EQ(document.toPlainText(), QString::fromUtf16(c.textAfter)) << c.name;
        // For an empty replacement the cursor selects nothing, but it still marks the place where
        // reverting puts the old text.
        EXPECT_EQ(replaced.inserted.selectedText(), QString::fromUtf16(c.replacement)) << c.name;
        EXPECT_EQ(replaced.previous, QString::fromUtf16(c.previous)) << c.name;

        revertReplacements({replaced});
        EXPECT_EQ(document.toPlainText(), QString::fromUtf16(c.text)) << c.name;
    }
}

TEST(WordReplacements, ChangeAllReplacesWholeWordsInTheSameCaseAsOneStepToUndo)
{
    // A hyphen parts words, so "wrold-wide" changes, but an apostrophe does not, so "wrold's"
    // stays. "Wrold" differs in case and stays too. Addresses are left whole under the default
    // rules and are searched part by part under SplitRules{false, true}.
    const struct {
        const char* name;
        const char16_t* text;
        SplitRules rules;
        const char16_t* textAfter;
        QStringList replaced;
    } cases[] = {
        {"every paragraph",
         u"wrold, wrold\nand wrold-wide Wrold",
         {},
         u"world, world\nand world-wide Wrold",
         {QStringLiteral("world<-wrold"), QStringLiteral("world<-wrold"),
          QStringLiteral("world<-wrold")}},
        {"whole words only",
         u"wrolds xwrold wrold's wrold",
         {},
         u"wrolds xwrold wrold's world",
         {QStringLiteral("world<-wrold")}},
        {"not inside addresses",
         u"www.wrold.example or wrold@harnock.example",
         {},
         u"www.wrold.example or wrold@harnock.example",
         {}},
        {"inside addresses when they are split",
         u"www.wrold.example wrold",
         SplitRules{false, true},
         u"www.world.example world",
         {QStringLiteral("world<-wrold"), QStringLiteral("world<-wrold")}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Runs the same change on two documents, as reverting and the document's own undo are
        // separate ways back and each needs a fresh start.
        const auto replaceAll = [&](QTextDocument& document) {
            return replaceWordEverywhere(document, QStringLiteral("wrold"), QStringLiteral("world"),
                                         c.rules);
        };
        QTextDocument document(text);
        const QList<TextReplacement> replaced = replaceAll(document);
        EXPECT_EQ(document.toPlainText(), QString::fromUtf16(c.textAfter)) << c.name;
        EXPECT_EQ(describe(replaced), c.replaced) << c.name;
        revertReplacements(replaced);
        EXPECT_EQ(document.toPlainText(), text) << c.name << ": reverted";

        QTextDocument undone(text);
        // A single undo() has to take back all the replacements, three in the first case. It is
        // skipped when nothing was replaced, since there is then no step to undo.
        if (!replaceAll(undone).isEmpty())
            undone.undo();
        EXPECT_EQ(undone.toPlainText(), text) << c.name << ": one step to undo";
    }
}
