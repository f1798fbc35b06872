/*
 * Checks the search for words in minutes at three levels: in one file, in one line as the view
 * searches it, and over a list of files. hitsIn() writes bytes to a real file and searches that,
 * so decoding, line ends and reading in slices are covered together. FolderSearch reports through
 * signals while the event loop runs. Its tests therefore connect a SearchReport first, then call
 * start(), then wait in runToTheEnd(), and look at the report after that.
 */
#include "MinutesSearch.h"
#include "CheckedFile.h"
#include "FileLock.h"
#include "FolderSearch.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace quillery;

namespace {

// The hits of `bytes` as a file of minutes.
MinutesHits hitsIn(const QByteArray& bytes, const SearchTerms& terms)
{
    // The folder lasts until the function returns, and by then the search is done with the file.
    const test::TempDir dir;
    return searchMinutesFile(dir.write(QStringLiteral("031202.mnt"), bytes), terms);
}

SearchTerms anyCase(const QString& words)
{
    // The second value says whether case must match.
    return {words, false};
}

SearchTerms sameCase(const QString& words)
{
    return {words, true};
}

} // namespace

TEST(MinutesSearch, AFileIsSearchedInTheTextThatTheViewShows)
{
    // Two letters beyond ASCII fold to ASCII ones: the Kelvin sign U+212A to "k" and the long s
    // U+017F to "s". In any case, words beyond ASCII can thus be found in plain ASCII text, and
    // ASCII words in text that has no such ASCII letter. A quick comparison of bytes has to allow
    // for both.
    const struct {
        const char* name;
        // The bytes C5 BF are the long s in a UTF-8 line. With an E9 later in the line, the line
        // is not UTF-8, and they read as two Windows-1252 characters that match no "s".
        QByteArray bytes;
        // Lines are searched without their line ends, so words that contain one are found nowhere,
        // not even "\r\n" itself.
        SearchTerms terms;
        // After a hit the search goes on behind it: "aa" in "aaaaa" is found at 0 and 2, and the
        // one letter left is too short. Counting overlaps would give 4.
        qsizetype count;
        // This is the first line with a hit, not the first of the file, and it comes decoded and
        // without its line end. It is empty when nothing is found.
        QString firstLine;
    } cases[] = {
        {"letters in any case", "Forklift at dock 2\r\nthe FORKLIFT again\r\n",
         anyCase(QStringLiteral("forklift")), 2, QStringLiteral("Forklift at dock 2")},
        {"letters in their case", "Forklift at dock 2\r\nthe FORKLIFT and the forklift\r\n",
         sameCase(QStringLiteral("forklift")), 1, QStringLiteral("the FORKLIFT and the forklift")},
        {"none", "Press 2 down.\r\n", anyCase(QStringLiteral("forklift")), 0, QString()},
        {"letters beyond ASCII fold in UTF-8", "Call J\xc3\x9cRGEN.\r\n",
         anyCase(QStringLiteral("j\u00fcrgen")), 1, QStringLiteral("Call J\u00dcRGEN.")},
        {"and in Windows-1252", "Call J\xdcRGEN.\r\n", anyCase(QStringLiteral("j\u00fcrgen")), 1,
         QStringLiteral("Call J\u00dcRGEN.")},
        {"each line in its own encoding", "M\xc3\xbcller said\r\nM\xfcller wrote\r\n",
         anyCase(QStringLiteral("m\u00fcller")), 2, QStringLiteral("M\u00fcller said")},
        {"in their case beyond ASCII", "J\xdcRGEN and J\xfcrgen\r\n",
         sameCase(QStringLiteral("J\u00fcrgen")), 1, QStringLiteral("J\u00dcRGEN and J\u00fcrgen")},
        {"ASCII text and the Kelvin sign, which folds to k", "The key is at dock 2.\r\n",
         anyCase(QStringLiteral("\u212aey")), 1, QStringLiteral("The key is at dock 2.")},
        {"and the long s, which folds to s", "SAFETY first\r\n",
         anyCase(QStringLiteral("\u017fafety")), 1, QStringLiteral("SAFETY first")},
        {"but not in their case", "The key is at dock 2.\r\n", sameCase(QStringLiteral("\u212aey")),
         0, QString()},
        {"ASCII words in lines beyond ASCII", "M\xc3\xbcller: FORKLIFT\r\nM\xfcller: forklift\r\n",
         anyCase(QStringLiteral("forklift")), 2, QStringLiteral("M\u00fcller: FORKLIFT")},
        {"the Kelvin sign in UTF-8 text folds to k",
         "\xc3\xa9: the \xe2\x84\xaa"
         "EY\r\n",
         anyCase(QStringLiteral("key")), 1, QStringLiteral("\u00e9: the \u212aEY")},
        {"and the long s",
         "\xc5\xbf"
         "afety first\r\n",
         anyCase(QStringLiteral("SAFETY")), 1, QStringLiteral("\u017fafety first")},
        {"but not matching case",
         "\xc5\xbf"
         "afety first\r\n",
         sameCase(QStringLiteral("safety")), 0, QString()},
        {"those bytes in a Windows-1252 line are other letters",
         "\xc5\xbf"
         "afety \xe9\r\n",
         anyCase(QStringLiteral("safety")), 0, QString()},
        {"words beyond ASCII where the long s stands for their s", "\xc5\xbf\xc3\x9c\r\n",
         anyCase(QStringLiteral("s\u00fc")), 1, QStringLiteral("\u017f\u00dc")},
        {"and the Kelvin sign for their k", "\xe2\x84\xaa\xc3\x96\r\n",
         anyCase(QStringLiteral("k\u00f6")), 1, QStringLiteral("\u212a\u00d6")},
        {"words beyond ASCII whose ASCII part is there in another case", "Call J\xc3\x9cRGEN.\r\n",
         sameCase(QStringLiteral("J\u00dcrgen")), 0, QString()},
        {"a letter beyond ASCII is in no ASCII text", "Jurgen\r\n",
         anyCase(QStringLiteral("j\u00fcrgen")), 0, QString()},
        {"hits do not overlap", "aaaaa\r\n", anyCase(QStringLiteral("aa")), 2,
         QStringLiteral("aaaaa")},
        {"every kind of line end ends the first line", "one\rtwo forklift\nthree\r\n",
         anyCase(QStringLiteral("forklift")), 1, QStringLiteral("two forklift")},
        {"and beyond ASCII too", "one\r\xe9t\xe9 forklift\nthree\r\n",
         anyCase(QStringLiteral("forklift")), 1, QStringLiteral("\u00e9t\u00e9 forklift")},
        {"words never reach over a line end", "press\r\n2 down\r\n",
         anyCase(QStringLiteral("press\r\n2")), 0, QString()},
        {"nor does a line of its own", "press\r\n2 down\r\n", anyCase(QStringLiteral("\r\n")), 0,
         QString()},
        {"the view shows nothing after a zero byte", QByteArray("forklift\r\n\0forklift\r\n", 20),
         anyCase(QStringLiteral("forklift")), 1, QStringLiteral("forklift")},
        {"empty words are nowhere", "forklift\r\n", anyCase(QString()), 0, QString()},
        {"a last line without a line end", "one\r\nthe forklift", anyCase(QStringLiteral("lift")),
         1, QStringLiteral("the forklift")},
    };
    for (const auto& c : cases) {
        const MinutesHits hits = hitsIn(c.bytes, c.terms);
        EXPECT_EQ(hits.count, c.count) << c.name;
        EXPECT_EQ(hits.firstLine, c.firstLine) << c.name;
    }
}

// A file is read a megabyte at a time: a hit next to where one slice ends
// and the next begins counts once, in a file of ASCII alone and in one with
// lines of both encodings.
TEST(MinutesSearch, AFileOfManySlicesCountsEveryHitOnce)
{
    // The three fillers take the search through plain ASCII, lines that are Windows-1252 and lines
    // that are UTF-8.
    for (const QByteArray& other :
         {QByteArray("Parts due Friday.\r\n"), QByteArray("Parts due Friday, M\xfcller.\r\n"),
          QByteArray("Parts due Friday, J\xc3\xbcrgen.\r\n")}) {
        QByteArray bytes;
        qsizetype expected = 0;
        // Lines of 1 to 7 characters more than the last, so that slices end
        // at every place of a line.
        for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
            // From 0 to 6 letters stand before the word, so the line length keeps shifting and the
            // word does not meet the slice ends at one fixed place.
            bytes += QByteArray(i % 7, 'x') + " forklift\r\n";
            bytes += other;
            ++expected;
        }
        // The words are in capitals and the file in small letters, so a hit cannot come from
        // comparing bytes as they are.
        const MinutesHits hits = hitsIn(bytes, anyCase(QStringLiteral("FORKLIFT")));
        EXPECT_EQ(hits.count, expected) << other.toStdString();
        // The first line is the one for i = 0, with no "x" before the space.
        EXPECT_EQ(hits.firstLine, QStringLiteral(" forklift"));
    }
}

TEST(MinutesSearch, TheViewsSearchFindsTheHitsOfALine)
{
    // The three hits start at 0, 10 and 20, and the line is 28 characters long. The places in the
    // cases are chosen around these numbers.
    const QString line = QStringLiteral("Forklift, forklift, FORKLIFT");
    const struct {
        const char* name;
        bool forward;
        // Forward, a hit must start at this place or later: from 1 the next is at 10, and from 21
        // there is none. Backward, it must end here or earlier: from 27 the last hit, which ends
        // at 28, no longer fits, so the one at 10 is found. From 7 even the first, which ends at
        // 8, is too long. A place beyond the end, such as 99, is allowed.
        qsizetype at;
        SearchTerms terms;
        // -1 means that there is no hit.
        qsizetype found;
    } cases[] = {
        {"forward from the start", true, 0, anyCase(QStringLiteral("forklift")), 0},
        {"forward from inside a hit", true, 1, anyCase(QStringLiteral("forklift")), 10},
        {"forward in their case", true, 0, sameCase(QStringLiteral("FORKLIFT")), 20},
        {"forward past the last", true, 21, anyCase(QStringLiteral("forklift")), -1},
        {"forward beyond the end", true, 99, anyCase(QStringLiteral("forklift")), -1},
        {"backward from the end", false, 28, anyCase(QStringLiteral("forklift")), 20},
        {"backward: a hit ends at the place at the latest", false, 27,
         anyCase(QStringLiteral("forklift")), 10},
        {"backward in their case", false, 28, sameCase(QStringLiteral("Forklift")), 0},
        {"backward before the first", false, 7, anyCase(QStringLiteral("forklift")), -1},
        {"backward with a line end in the words", false, 28, anyCase(QStringLiteral("a\nb")), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.forward ? findForward(line, c.at, c.terms) : findBackward(line, c.at, c.terms),
                  c.found)
            << c.name;
    }
}

namespace {

// What a folder search reported, in order.
struct SearchReport {
    std::vector<FileFinding> found;
    // The number of files done so far, as given by each progress signal.
    std::vector<qsizetype> searched;
    qsizetype total = 0;
    // One entry for each search that ended: true if it was stopped, false if it ran through. The
    // length thus also shows that no search ended twice.
    std::vector<bool> finished;

    // The connected functions keep a pointer to this object, so it must stay where it was built
    // for as long as the search can send signals. It has to be built before start(), or early
    // signals would be missed.
    explicit SearchReport(FolderSearch& search)
    {
        QObject::connect(&search, &FolderSearch::found,
                         [this](const FileFinding& finding) { found.push_back(finding); });
        QObject::connect(&search, &FolderSearch::progressed, [this](qsizetype n, qsizetype of) {
            searched.push_back(n);
            total = of;
        });
        QObject::connect(&search, &FolderSearch::finished,
                         [this](bool stopped) { finished.push_back(stopped); });
    }

    [[nodiscard]] QStringList foundNames() const
    {
        // Names without their folder, because the temporary folder's path is not known beforehand.
        // They stay in the order of the reports.
        QStringList names;
        for (const FileFinding& finding : found)
            names.append(QFileInfo(finding.path).fileName());
        return names;
    }
};

bool runToTheEnd(FolderSearch& search)
{
    // The spy sees just what is sent after it is made, and wait() runs the event loop that
    // delivers the signals. Call this soon after start(): a search that had already ended would
    // let the wait run out after 10 seconds and give false.
    QSignalSpy finished(&search, &FolderSearch::finished);
    return finished.wait(10000);
}

} // namespace

TEST(FolderSearch, ListsTheFilesThatHoldTheWordsAndThoseThatCannotBeRead)
{
    const test::TempDir dir;
    // "030902.mnt" is named but not written, so it stands for a file that has gone since the
    // folder was listed.
    const QStringList paths = {
        dir.write(QStringLiteral("031202.mnt"), "The forklift at dock 2.\r\nForklift again.\r\n"),
        dir.write(QStringLiteral("031102.mnt"), "Press 2 down.\r\n"),
        dir.write(QStringLiteral("031002.mnt"), "Forklift, held by the editor.\r\n"),
        dir.file(QStringLiteral("030902.mnt")),
        dir.write(QStringLiteral("030802.mnt"), "Call J\xdcRGEN about the FORKLIFT.\r\n"),
    };
    QDir(dir.path()).mkdir(QStringLiteral("030702.mnt"));
    // Taken after the last entry is made and before the search starts, so that a difference at the
    // end can come from the search alone.
    const QStringList before = test::filesUnder(dir.path());
    // The exclusive lock lasts until the end of the test, so the search meets the file while it is
    // held.
    CheckedFile editor(paths[2], "r+b", FileLock::Exclusive);

    FolderSearch search;
    const SearchReport report(search);
    search.start(paths + QStringList{dir.file(QStringLiteral("030702.mnt"))},
                 anyCase(QStringLiteral("forklift")));
    ASSERT_TRUE(runToTheEnd(search));

    // The findings follow the order of the paths given. "031102.mnt" is missing because it was
    // read and holds no hit, while a file that cannot be read is reported with its failure, so
    // that nobody takes it for one without the words.
    EXPECT_EQ(report.foundNames(),
              (QStringList{QStringLiteral("031202.mnt"), QStringLiteral("031002.mnt"),
                           QStringLiteral("030902.mnt"), QStringLiteral("030802.mnt"),
                           QStringLiteral("030702.mnt")}));
    ASSERT_EQ(report.found.size(), 5u);
    EXPECT_EQ(report.found[0].hits.count, 2);
    EXPECT_EQ(report.found[0].hits.firstLine, QStringLiteral("The forklift at dock 2."));
    EXPECT_EQ(report.found[1].failure, QStringLiteral("Locked by another program"));
    EXPECT_EQ(report.found[2].failure, QStringLiteral("No such file or directory"));
    EXPECT_EQ(report.found[3].hits.count, 1);
    EXPECT_EQ(report.found[3].hits.firstLine,
              QStringLiteral("Call J\u00dcRGEN about the FORKLIFT."));
    EXPECT_EQ(report.found[4].failure, QStringLiteral("Is a directory"));
    // Progress counts all six paths, also the one without a hit and the three that could not be
    // read.
    EXPECT_EQ(report.searched.back(), 6);
    EXPECT_EQ(report.total, 6);
    EXPECT_EQ(report.finished, std::vector<bool>{false});
    EXPECT_FALSE(search.isRunning());
    // Nothing is written: no index, no cache, and the files as they were.
    EXPECT_EQ(test::filesUnder(dir.path()), before);
}

TEST(FolderSearch, StopEndsTheSearchAndANewStartReplacesTheOldOne)
{
    const test::TempDir dir;
    QStringList paths;
    // The number is padded with zeros to six digits, giving 000001.mnt to 000040.mnt.
    for (int file = 1; file <= 40; ++file)
        paths.append(
            dir.write(QStringLiteral("%1.mnt").arg(file, 6, 10, QLatin1Char('0')), "forklift\r\n"));
    FolderSearch search;
    const SearchReport report(search);
    // Qt calls connected functions in the order in which they were connected. The report was
    // connected first, so it records the finding before stop() is called.
    const auto stopAtOnce =
        QObject::connect(&search, &FolderSearch::found, &search, &FolderSearch::stop);
    search.start(paths, anyCase(QStringLiteral("forklift")));
    EXPECT_TRUE(search.isRunning());
    ASSERT_TRUE(runToTheEnd(search));
    // Gives anything still queued a chance to arrive, so that a report sent after the stop would
    // show in the counts below.
    QCoreApplication::processEvents();
    // All 40 files hold the word, so a single finding shows that the stop took effect at once.
    EXPECT_EQ(report.found.size(), 1u);
    EXPECT_EQ(report.finished, std::vector<bool>{true});
    // The stop came from inside the first finding, before any progress was reported for that file.
    EXPECT_TRUE(report.searched.empty());
    EXPECT_FALSE(search.isRunning());

    // Started again while it runs, the first search ends and the second
    // reports alone.
    QObject::disconnect(stopAtOnce);
    // A fresh report is needed, because the first one still holds the results of the stopped
    // search and stays connected.
    const SearchReport second(search);
    search.start(paths, anyCase(QStringLiteral("forklift")));
    // The event loop does not run between the two calls, so the first search is replaced before a
    // finding of its own is delivered.
    search.start(paths.first(3), anyCase(QStringLiteral("forklift")));
    ASSERT_TRUE(runToTheEnd(search));
    // True is for the search that was replaced, false for the one that ran through. A replaced
    // search still reports its end, once.
    EXPECT_EQ(second.finished, (std::vector<bool>{true, false}));
    // Three findings for three paths: one more would have come from the search over all 40.
    EXPECT_EQ(second.found.size(), 3u);
    EXPECT_EQ(second.searched.back(), 3);
}
