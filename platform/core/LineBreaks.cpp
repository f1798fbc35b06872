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

namespace {

// The character that stands for `c` in plain text: "\n" for a document's
// break, `c` itself otherwise. Each break is one of two pairs that differ
// only in the lowest bit.
constexpr char16_t plainCharacter(char16_t c)
{
    const char16_t pair = c & 0xFFFE;
    return pair == QChar::LineSeparator || pair == 0xFDD0 ? u'\n' : c;
}

static_assert(plainCharacter(QChar::ParagraphSeparator) == u'\n' && plainCharacter(0xFDD1) == u'\n'
              && plainCharacter(0x2027) == 0x2027 && plainCharacter(0xFDD2) == 0xFDD2);

} // namespace

QString documentBreaksToLineFeeds(QString text)
{
    // Eight characters a step with no branch, which the compiler does at
    // once: the notes of a long meeting are most of what the editor saves.
    char16_t* c = reinterpret_cast<char16_t*>(text.data());
    char16_t* const end = c + text.size();
    for (; end - c >= 8; c += 8) {
        for (int k = 0; k < 8; ++k)
            c[k] = plainCharacter(c[k]);
    }
    for (; c != end; ++c)
        *c = plainCharacter(*c);
    return text;
}

} // namespace quillery
