// A reader's comment appended to the minutes file that is there: the file
// keeps every byte it had, and gets one comment block after them, a bare
// CR LF first and a CR LF after each line, with no other control character
// in it; the viewer then reads the file's old text followed by the comment's
// lines, so a comment of any characters never changes how the rest of the
// file reads. A file that is not there is not made.
//
// The input is one byte of flags, then the comment, up to a line "--8<--",
// then the bytes of the minutes file (all the rest). Flags:
//   bit 0  there is no minutes file
//   bit 1  the comment's bytes are UTF-16 code units (lone surrogate halves
//          included), else UTF-8
// The comment is cut into lines where the comment editor ends a line (CR
// LF, CR, LF and the line and paragraph separators); what else it holds,
// tabs and other control characters included, stays in the lines.

#include "CommentBlock.h"
#include "FuzzSupport.h"
#include "TextEncoding.h"
#include "UserError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace quillery;
using namespace quillery::fuzz;

namespace {

constexpr QByteArrayView Separator = "\n--8<--\n";

// What the viewer shows of a line of the comment: its characters from the
// space on.
[[nodiscard]] QString shownLine(QString line)
{
    line.removeIf([](QChar c) { return c.unicode() < 0x20; });
    return line;
}

[[nodiscard]] bool isAsciiText(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool absent = (data[0] & 1) != 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArrayView comment = input;
    QByteArray file;
    if (const qsizetype end = input.indexOf(Separator); end >= 0) {
        comment = input.first(end);
        file = input.sliced(end + Separator.size()).toByteArray();
    }
    const QString text = inputText(reinterpret_cast<const std::uint8_t*>(comment.data()),
                                   std::size_t(comment.size()), (data[0] & 2) != 0);
    const QStringList lines = editorLines(text);

    const QString path = scratchFolder() + QStringLiteral("/commented.mnt");
    QFile::remove(path);
    if (absent) {
        try {
            appendCommentBlock(path, lines);
            FUZZ_FAIL("a comment was appended to a file that is not there");
        } catch (const UserError&) {
        }
        FUZZ_CHECK(!QFile::exists(path));
        return 0;
    }
    writeScratchFile(path, file);
    try {
        appendCommentBlock(path, lines);
    } catch (const UserError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        FUZZ_FAIL("a comment could not be appended to a file in a scratch folder");
    }
    const QByteArray after = readScratchFile(path);

    FUZZ_CHECK(after.startsWith(file));
    const QByteArray block = after.sliced(file.size());
    FUZZ_CHECK(block.startsWith("\r\n"));
    FUZZ_CHECK(block.endsWith("\r\n"));
    qsizetype lineEnds = 0;
    for (qsizetype i = 0; i < block.size(); ++i) {
        const auto b = static_cast<unsigned char>(block[i]);
        if (b == '\r') {
            FUZZ_CHECK(i + 1 < block.size() && block[i + 1] == '\n');
            ++lineEnds;
        } else if (b == '\n') {
            FUZZ_CHECK(block[i - 1] == '\r');
        } else {
            FUZZ_CHECK(b >= 0x20);
        }
    }
    FUZZ_CHECK(lineEnds == lines.size() + 1);

    // The whole file reads as it did, followed by the comment's lines; a
    // character that the file's encoding lacks reads as "?". A comment of
    // plain ASCII reads alike in either encoding.
    QString shownComment = QStringLiteral("\r\n");
    for (const QString& line : lines)
        shownComment += shownLine(line) + QStringLiteral("\r\n");
    if (!isWellFormedUtf16(shownComment))
        return 0;
    const TextEncoding encoding = encodingOf(file);
    if (encoding == TextEncoding::Windows1252 && !isAsciiText(shownComment))
        shownComment = fromWindows1252(toWindows1252(shownComment));
    if (decodeFileText(after) != decodeFileText(file) + shownComment) {
        std::fprintf(stderr, "file:\n%s\nafter the comment:\n%s\n", file.constData(),
                     after.constData());
        FUZZ_FAIL("the file does not read as before followed by the comment");
    }
    FUZZ_CHECK(encodingOf(after) == encoding);
    return 0;
}
