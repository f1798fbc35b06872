#include "LineBreaks.h"

namespace quillery {

QString lineBreaksToSpaces(QStringView text)
{
    QString oneLine;
    oneLine.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            oneLine += u' ';
            break;
        case u'\n':
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            oneLine += u' ';
            break;
        default:
            oneLine += c;
        }
    }
    return oneLine;
}

} // namespace quillery
