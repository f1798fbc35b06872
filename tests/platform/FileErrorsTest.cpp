/*
 * Checks the message chosen for a system error number together with the path it happened on.
 * Several numbers share one message, and a number without a wording of its own is shown as "I/O
 * error" with its value, as 5 for EIO.
 */
#include "FileErrors.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace quillery;

TEST(FileErrors, MessageFollowsTheSystemError)
{
    const test::TempDir dir;
    const QString inExistingFolder = dir.file(QStringLiteral("minutes.mnt"));
    // The folder "gone" is never created. ENOENT therefore means a missing file for the first path
    // but an unusable name for this one, the only error here tried with both paths.
    const QString inMissingFolder = dir.file(QStringLiteral("gone/minutes.mnt"));

    const struct {
        int error;
        QString path;
        const char* expected;
    } cases[] = {
        {ENOENT, inExistingFolder, "File not found"},
        {ENOENT, inMissingFolder, "Invalid filename"},
        {ENOTDIR, inExistingFolder, "Invalid filename"},
        {ENAMETOOLONG, inExistingFolder, "Invalid filename"},
        {EMFILE, inExistingFolder, "Too many open files"},
        {ENFILE, inExistingFolder, "Too many open files"},
        {EACCES, inExistingFolder, "File access denied"},
        {EPERM, inExistingFolder, "File access denied"},
        {EROFS, inExistingFolder, "File access denied"},
        {EISDIR, inExistingFolder, "File access denied"},
        {ENOSPC, inExistingFolder, "Disk full"},
        {EDQUOT, inExistingFolder, "Disk full"},
        {EIO, inExistingFolder, "I/O error 5"},
        {EXDEV, inExistingFolder, "I/O error 18"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileErrorMessage(c.error, c.path).toStdString(), c.expected)
            << "errno " << c.error << " on " << c.path.toStdString();
    }
}
