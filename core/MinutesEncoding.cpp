#include "MinutesEncoding.h"

#include "TextEncoding.h"

#include <utility>

namespace quillery {

NewMinutesFile newMinutesFile(const DaysFile& day, const std::function<QString()>& minutesText)
{
    const TextEncoding old = day.encoding;
    const QByteArray comments = day.comments.value_or(QByteArray());
    NewMinutesFile file;
    file.commentsUnknown = !day.comments;
    file.keepOld = file.commentsUnknown;
    if (old == TextEncoding::Utf8) {
        file.tail = comments;
        return file;
    }
    const QString text = minutesText();
    if (canEncode(text, old)) {
        // The new minutes in the old file's encoding keep the readers'
        // comments byte for byte and the file in one encoding, unless the
        // whole would then read as UTF-8.
        QByteArray bytes = encodeText(text, old) + comments;
        if (encodingOf(bytes) == old) {
            file.bytes = std::move(bytes);
            return file;
        }
    }
    // The file becomes UTF-8, the comments with it. Their zero bytes stay:
    // the viewer shows nothing after one, and what a reader never saw must
    // not appear now. Comments in plain ASCII keep every byte so, and need
    // no copy of the old file.
    const QByteArray converted = encodeFileText(decodeText(comments, old), TextEncoding::Utf8);
    file.bytes = encodeText(text, TextEncoding::Utf8) + converted;
    file.keepOld = file.keepOld || converted != comments;
    return file;
}

} // namespace quillery
