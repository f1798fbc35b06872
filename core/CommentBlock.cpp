#include "CommentBlock.h"

#include "AppendFile.h"

namespace quillery {

QByteArray commentBlock(const QStringList& lines)
{
    QByteArray block("\r\n");
    for (const QString& line : lines) {
        block += line.toLocal8Bit();
        block += "\r\n";
    }
    return block;
}

void appendCommentBlock(const QString& path, const QStringList& lines)
{
    AppendFile file(path);
    file.write(commentBlock(lines));
    file.close();
}

} // namespace quillery
