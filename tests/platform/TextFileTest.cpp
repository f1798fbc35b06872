#include "ErrorOf.h"
#include "TempDir.h"
#include "TextFile.h"
#include "UserError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillery;
using quillery::test::errorOf;

TEST(TextFileWriter, CreateWritesLinesWithCrLfAndEmptiesAnOldFile)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("out.mnt"), "old content that must go\r\n");

    TextFileWriter writer(path, TextFileWriter::Mode::Create);
    writer.writeLine("Company: Harnock");
    writer.writeLine("");
    writer.writeLine("caf\xc3\xa9 \x80\xff");
    writer.close();

    EXPECT_EQ(test::readBytes(path), QByteArray("Company: Harnock\r\n\r\ncaf\xc3\xa9 \x80\xff\r\n"));
}

TEST(TextFileWriter, AppendExtendsTheFileAtItsEnd)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("out.mnt"), "first\r\nno line end");

    TextFileWriter writer(path, TextFileWriter::Mode::Append);
    writer.write("\r\n");
    writer.writeLine("comment");
    writer.close();

    EXPECT_EQ(test::readBytes(path), QByteArray("first\r\nno line end\r\ncomment\r\n"));
}

TEST(TextFileWriter, FailuresRaiseTheMessageOfTheCause)
{
    const test::TempDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder.mnt"));
    const QString missingFile = dir.file(QStringLiteral("missing.mnt"));
    const QString missingFolder = dir.file(QStringLiteral("nowhere/out.mnt"));
    const QString folder = dir.file(QStringLiteral("folder.mnt"));
    using Mode = TextFileWriter::Mode;

    EXPECT_EQ(errorOf([&] { TextFileWriter(missingFile, Mode::Append); }), "File not found");
    EXPECT_FALSE(QFile::exists(missingFile)) << "appending must never create the file";
    EXPECT_EQ(errorOf([&] { TextFileWriter(missingFolder, Mode::Append); }), "Invalid filename");
    EXPECT_EQ(errorOf([&] { TextFileWriter(missingFolder, Mode::Create); }), "Invalid filename");
    EXPECT_EQ(errorOf([&] { TextFileWriter(folder, Mode::Create); }), "File access denied");
    EXPECT_EQ(errorOf([&] { TextFileWriter(folder, Mode::Append); }), "File access denied");
    EXPECT_EQ(errorOf([&] { TextFileWriter(QString(), Mode::Create); }), "File not found");
}

TEST(TextFileWriter, FullDiskIsReportedAtTheLatestOnClose)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "/dev/full is not available";
    EXPECT_EQ(errorOf([] {
                  TextFileWriter writer(QStringLiteral("/dev/full"), TextFileWriter::Mode::Create);
                  writer.writeLine("Company: Harnock");
                  writer.close();
              }),
              "Disk full");
}

TEST(TextFileReader, SplitsLinesAtEveryKindOfLineEnd)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QList<QByteArray> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"empty lines kept", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"8-bit bytes", QByteArray("\xe9\x80\x00z\r\n", 6), {QByteArray("\xe9\x80\x00z", 4)}},
    };
    const test::TempDir dir;
    for (const auto& c : cases) {
        const QString path = dir.write(QStringLiteral("in.mnt"), c.bytes);
        TextFileReader reader(path);
        QList<QByteArray> lines;
        while (auto line = reader.readLine())
            lines.append(*line);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(ReadWholeFile, ReturnsEveryByteOrNamesTheFileAndTheCause)
{
    const test::TempDir dir;
    QByteArray bytes("head\r\n\0tail", 11);
    bytes.append(QByteArray(200000, 'x'));
    const QString path = dir.write(QStringLiteral("in.mnt"), bytes);
    EXPECT_EQ(readWholeFile(path), bytes);

    const QString missing = dir.file(QStringLiteral("missing.mnt"));
    EXPECT_EQ(errorOf([&] { (void)readWholeFile(missing); }),
              "Cannot open file \"" + missing.toStdString() + "\". No such file or directory");
    EXPECT_EQ(errorOf([&] { (void)readWholeFile(dir.path()); }),
              "Cannot open file \"" + dir.path().toStdString() + "\". Is a directory");
}

TEST(FileLocks, AConflictingLockFailsAtOnceAndASharedOneDoesNot)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("held.mnt"), "kept\r\n");

    {
        TextFileWriter holder(path, TextFileWriter::Mode::Append, FileLock::Exclusive);
        EXPECT_EQ(errorOf([&] { TextFileWriter(path, TextFileWriter::Mode::Append, FileLock::Exclusive); }),
                  "File access denied");
        EXPECT_EQ(errorOf([&] { TextFileWriter(path, TextFileWriter::Mode::Create, FileLock::Exclusive); }),
                  "File access denied");
        EXPECT_EQ(test::readBytes(path), QByteArray("kept\r\n")) << "a refused writer empties nothing";
        EXPECT_EQ(errorOf([&] { (void)readWholeFile(path, FileLock::Shared); }),
                  "Cannot open file \"" + path.toStdString() + "\". Resource temporarily unavailable");
        holder.close();
    }
    {
        TextFileReader reader(path, FileLock::Shared);
        EXPECT_EQ(readWholeFile(path, FileLock::Shared), QByteArray("kept\r\n"));
        EXPECT_EQ(errorOf([&] { TextFileWriter(path, TextFileWriter::Mode::Append, FileLock::Exclusive); }),
                  "File access denied");
    }
    TextFileWriter writer(path, TextFileWriter::Mode::Create, FileLock::Exclusive);
    writer.writeLine("new");
    writer.close();
    EXPECT_EQ(test::readBytes(path), QByteArray("new\r\n"));
}
