// A reader's comment as the viewer appends it to a minutes file: the block
// starts with a bare CR LF, every line ends with CR LF, and no line break of
// another shape and no zero byte gets into the file, whatever the comment
// holds and in either encoding.
//
// The first input byte chooses the encoding (bit 0: Windows-1252, else
// UTF-8) and how the rest gives the comment's text (bit 1: UTF-16 code
// units, lone surrogate halves included, else UTF-8). The text is cut into
// lines where the viewer's comment editor ends a line: at CR LF, CR, LF and
// the line and paragraph separators, so no line holds CR or LF.

#include "CommentBlock.h"
#include "FuzzSupport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace quillery;
using namespace quillery::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const TextEncoding encoding =
        (data[0] & 1) != 0 ? TextEncoding::Windows1252 : TextEncoding::Utf8;
    const QString text = inputText(data + 1, size - 1, (data[0] & 2) != 0);
    const QStringList lines = editorLines(text);

    const QByteArray block = commentBlock(lines, encoding);

    FUZZ_CHECK(block.startsWith("\r\n"));
    FUZZ_CHECK(block.endsWith("\r\n"));
    FUZZ_CHECK(!block.contains('\0'));
    qsizetype lineEnds = 0;
    for (qsizetype i = 0; i < block.size(); ++i) {
        if (block[i] == '\r') {
            FUZZ_CHECK(i + 1 < block.size() && block[i + 1] == '\n');
            ++lineEnds;
        } else if (block[i] == '\n') {
            FUZZ_CHECK(i > 0 && block[i - 1] == '\r');
        }
    }
    FUZZ_CHECK(lineEnds == lines.size() + 1);

    // The lines themselves, in order, each in the encoding asked for.
    if (isWellFormedUtf16(text)) {
        QByteArray expected("\r\n");
        for (QString line : lines) {
            if (encoding == TextEncoding::Windows1252) {
                expected += toWindows1252(line);
            } else {
                line.remove(QChar(0));
                expected += line.toUtf8();
            }
            expected += "\r\n";
        }
        FUZZ_CHECK(block == expected);
    }
    return 0;
}
