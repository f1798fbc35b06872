/*
 * Checks CheckedFile on real files: what the modes "wb" and "r+b" do to content already there, and
 * which message a failed open, write or close raises. Contents are read back only after close(),
 * when everything written has to be in the file.
 */
#include "CheckedFile.h"
#include "ErrorOf.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillery;
using quillery::test::errorOf;

TEST(CheckedFile, WritingAnewEmptiesTheFileAndAppendingExtendsIt)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("out.mnt"), "old content that must go\r\n");

    CheckedFile created(path, "wb");
    // The last two bytes are not valid UTF-8, so they would not survive a conversion to text and
    // back.
    created.write("Company: Harnock\r\n\r\ncaf\xc3\xa9 \x80\xff");
    created.close();
    EXPECT_EQ(test::readBytes(path), QByteArray("Company: Harnock\r\n\r\ncaf\xc3\xa9 \x80\xff"));

    // "r+b" writes into the file without creating it; appending moves to its end.
    CheckedFile appended(path, "r+b");
    // "r+b" starts at the first byte: without this step the 11 bytes of the comment would
    // overwrite `Company: Ha`.
    appended.seekToEnd();
    appended.write("\r\ncomment\r\n");
    appended.close();
    EXPECT_EQ(test::readBytes(path),
              QByteArray("Company: Harnock\r\n\r\ncaf\xc3\xa9 \x80\xff\r\ncomment\r\n"));
}

TEST(CheckedFile, FailuresRaiseTheMessageOfTheCause)
{
    const test::TempDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder.mnt"));
    const QString missingFile = dir.file(QStringLiteral("missing.mnt"));
    const QString missingFolder = dir.file(QStringLiteral("nowhere/out.mnt"));
    const QString folder = dir.file(QStringLiteral("folder.mnt"));

    const struct {
        const char* name;
        QString path;
        const char* mode;
        std::string error;
    } cases[] = {
        {"a missing file to append to", missingFile, "r+b", "File not found"},
        {"a missing folder, appending", missingFolder, "r+b", "Invalid filename"},
        {"a missing folder, creating", missingFolder, "wb", "Invalid filename"},
        {"a folder, creating", folder, "wb", "File access denied"},
        {"a folder, appending", folder, "r+b", "File access denied"},
        {"no name", QString(), "wb", "File not found"},
    };
    // Nothing is written or closed explicitly here, so the error has to come from opening.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { CheckedFile(c.path, c.mode); }), c.error) << c.name;
    EXPECT_FALSE(QFile::exists(missingFile)) << "appending must never create the file";
}

TEST(CheckedFile, FullDiskIsReportedAtTheLatestOnClose)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "/dev/full is not available";
    // Writes to /dev/full fail for lack of space, but a buffered write may meet the error only
    // when flushed. close() is therefore called inside the lambda, and either call may raise it.
    EXPECT_EQ(errorOf([] {
                  CheckedFile file(QStringLiteral("/dev/full"), "wb");
                  file.write("Company: Harnock\r\n");
                  file.close();
              }),
              "Disk full");
}
