/*
 * Checks how bytes become text and text becomes bytes under two encodings, UTF-8 and Windows-1252.
 * The expected choice comes first from a table for encodingOf(), which then serves as the measure
 * for an EncodingDetector fed the same bytes in pieces. The later tests go the other way, through
 * encodeText(), and then put file names through the same two encodings, where the bytes must
 * survive the trip into a QString and back.
 */
#include "TextEncoding.h"
#include "FileNames.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

using namespace quillery;

TEST(TextEncoding, AFileIsUtf8OnlyWhenAllOfItIsValidUtf8)
{
    // In the long rows the stray byte stands at offset 40 of 71 and the two-byte character at
    // offset 33, so a scan that passes over ASCII several bytes at a time must still notice what
    // follows the run.
    const struct {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
    } cases[] = {
        {"empty", QByteArray(), TextEncoding::Utf8},
        {"ASCII", QByteArray("plain\r\n"), TextEncoding::Utf8},
        {"UTF-8", QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"), TextEncoding::Utf8},
        {"Windows-1252", QByteArray("M\xfcller"), TextEncoding::Windows1252},
        {"UTF-8 with one stray byte", QByteArray("caf\xc3\xa9 \xe9"), TextEncoding::Windows1252},
        {"a sequence cut at the end", QByteArray("caf\xc3"), TextEncoding::Windows1252},
        {"an encoded surrogate", QByteArray("\xed\xa0\x80"), TextEncoding::Windows1252},
        {"an overlong form", QByteArray("\xc0\xaf"), TextEncoding::Windows1252},
        {"a long ASCII run", QByteArray(70, 'a'), TextEncoding::Utf8},
        {"one stray byte after a long ASCII run",
         QByteArray(40, 'a') + "\xe9" + QByteArray(30, 'b'), TextEncoding::Windows1252},
        {"UTF-8 after a long ASCII run", QByteArray(33, 'a') + "\xc3\xa9", TextEncoding::Utf8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodingOf(c.bytes), c.encoding) << c.name;
        // Starts as Utf8, so it is the Windows-1252 rows that show decodeFileText() storing its
        // choice here.
        TextEncoding found = TextEncoding::Utf8;
        EXPECT_EQ(decodeFileText(c.bytes, &found), decodeText(c.bytes, c.encoding)) << c.name;
        EXPECT_EQ(found, c.encoding) << c.name;
    }
}

// A file read in pieces is judged as a whole, wherever the pieces end:
// inside a character, just after it, or one byte at a time.
TEST(TextEncoding, BytesThatComeInPiecesHaveTheEncodingOfTheirWhole)
{
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("plain\r\n"),
        QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80."),
        QByteArray("M\xfcller"),
        QByteArray("caf\xc3\xa9 \xe9"),
        QByteArray("caf\xc3"),
        QByteArray("\xf0\x9f\x98"),
        QByteArray("\xc3\xa9\xa9"),
        QByteArray("\xf0\x9f\x98\x80\x80x"),
        QByteArray("\xed\xa0\x80"),
        QByteArray("\xc0\xaf"),
        QByteArray("\xe2\x82"),
        QByteArray(40, 'a') + "\xe2\x82\xac" + QByteArray(40, 'b'),
    };
    for (const QByteArray& bytes : cases) {
        const TextEncoding whole = encodingOf(bytes);
        const std::string name = bytes.toHex(' ').toStdString();
        // Two cuts make three pieces, some of them empty. The bytes C0 AF give six pairs of cuts,
        // from (0, 0) to (2, 2); with both cuts at 1 an empty piece falls between the halves and
        // must not disturb the open sequence.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            for (qsizetype second = cut; second <= bytes.size(); ++second) {
                EncodingDetector detector;
                detector.add(bytes.first(cut));
                detector.add(bytes.sliced(cut, second - cut));
                detector.add(bytes.sliced(second));
                // Asked only after the last piece: a sequence still open then, as in a text ending
                // in C3, makes the whole Windows-1252, while between pieces it may yet be
                // completed.
                EXPECT_EQ(detector.encoding(), whole)
                    << name << " cut at " << cut << " and " << second;
            }
        }
        EncodingDetector bytewise;
        for (const char byte : bytes)
            bytewise.add(QByteArrayView(&byte, 1));
        EXPECT_EQ(bytewise.encoding(), whole) << name << " a byte at a time";
    }
}

TEST(TextEncoding, EveryWindows1252ByteReadsAndWritesBackAsItself)
{
    // Starts at 1 because encodeText() leaves zero characters out, so byte 0 would not come back.
    // Byte b therefore stands at index b - 1.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    const QString text = decodeText(all, TextEncoding::Windows1252);
    EXPECT_EQ(text.size(), all.size());
    EXPECT_EQ(encodeText(text, TextEncoding::Windows1252), all);
    EXPECT_EQ(text.at(0x80 - 1), QChar(0x20AC));
    EXPECT_EQ(text.at(0x93 - 1), QChar(0x201C));
    EXPECT_EQ(text.at(0x81 - 1), QChar(0x0081)) << "an unassigned byte reads as its control";
    EXPECT_EQ(text.at(0xFC - 1), QChar(0x00FC));
}

TEST(TextEncoding, WritingKeepsEveryCharacterTheEncodingHolds)
{
    // U+1F600 takes two UTF-16 units in the QString, yet Windows-1252 writes one question mark for
    // it: five units become the four bytes FC 80 3F 3F. Replacing unit by unit would give three
    // marks.
    const struct {
        const char* name;
        QString text;
        TextEncoding encoding;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", QStringLiteral("\u00fc\u20ac\u0416\U0001F600"), TextEncoding::Utf8,
         QByteArray("\xc3\xbc\xe2\x82\xac\xd0\x96\xf0\x9f\x98\x80")},
        {"a leading byte-order mark stays", QStringLiteral("\ufeffx"), TextEncoding::Utf8,
         QByteArray("\xef\xbb\xbfx")},
        {"Windows-1252 with ? for what it lacks", QStringLiteral("\u00fc\u20ac\u0416\U0001F600"),
         TextEncoding::Windows1252, QByteArray("\xfc\x80??")},
        {"zero characters never written, UTF-8",
         QStringLiteral("a") + QChar(0) + QStringLiteral("b"), TextEncoding::Utf8,
         QByteArray("ab")},
        {"zero characters never written, Windows-1252",
         QStringLiteral("a") + QChar(0) + QStringLiteral("b"), TextEncoding::Windows1252,
         QByteArray("ab")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeText(c.text, c.encoding), c.bytes) << c.name;
    EXPECT_EQ(decodeText(QByteArray("\xef\xbb\xbfx"), TextEncoding::Utf8),
              QStringLiteral("\ufeffx"));
    EXPECT_TRUE(canEncode(QStringLiteral("\u00fc\u20ac"), TextEncoding::Windows1252));
    EXPECT_FALSE(canEncode(QStringLiteral("\u0416"), TextEncoding::Windows1252));
}

TEST(FileNames, ANameThatIsNotUtf8NamesTheSameBytesAndShowsInWindows1252)
{
    // FC before an l is not valid UTF-8, so a plain UTF-8 decoding would lose the byte and the
    // name would no longer lead to its file.
    const QByteArray windowsName("/srv/min/M\xfcller \x80.mnt");
    const QString name = fileNameFromBytes(windowsName);
    EXPECT_EQ(encodeFileName(name), windowsName);
    EXPECT_EQ(displayFileName(name), QStringLiteral("/srv/min/M\u00fcller \u20ac.mnt"));

    const QByteArray linuxName("/srv/min/M\xc3\xbcller.mnt");
    EXPECT_EQ(fileNameFromBytes(linuxName), QStringLiteral("/srv/min/M\u00fcller.mnt"));
    EXPECT_EQ(encodeFileName(fileNameFromBytes(linuxName)), linuxName);
    EXPECT_EQ(displayFileName(QStringLiteral("/srv/M\u00fcller.mnt")),
              QStringLiteral("/srv/M\u00fcller.mnt"));

    // A UTF-8 folder with a Windows name in it: each part shows by its own rule.
    const QString mixed = QStringLiteral("/caf\u00e9/") + fileNameFromBytes("M\xfcller.mnt");
    EXPECT_EQ(encodeFileName(mixed), QByteArray("/caf\xc3\xa9/M\xfcller.mnt"));
    // Judging the path as a whole would make it Windows-1252, for its one FC byte, and show the C3
    // A9 of the folder as two characters.
    EXPECT_EQ(displayFileName(mixed), QStringLiteral("/caf\u00e9/M\u00fcller.mnt"));
}
