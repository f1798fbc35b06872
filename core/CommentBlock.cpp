#include "CommentBlock.h"

#include "AppendFile.h"

namespace quillery {

QByteArray commentBlock(const QStringList& lines, TextEncoding encoding)
{
    QByteArray block("\r\n");
    for (const QString& line : lines) {
        block += encodeText(line, encoding);
        block += "\r\n";
    }
    return block;
}

void appendCommentBlock(const QString& path, const QStringList& comment)
{
    // Control characters pasted into the comment box (a tab, an escape, a
    // Ctrl+letter) would show as empty boxes in every reader's view.
    QStringList lines = comment;
    for (QString& line : lines)
        line.removeIf([](QChar c) { return c.unicode() < 0x20; });
    AppendFile file(path);
    QByteArray block = commentBlock(lines);
    // A comment of plain ASCII reads alike in either encoding; any other is
    // written in the file's own, read while the file is locked.
    if (!isAscii(block))
        block = commentBlock(lines, encodingOf(file.content()));
    file.write(block);
    file.close();
}

} // namespace quillery
