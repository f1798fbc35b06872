#include "LineBreaks.h"

#include <algorithm>

namespace quillery {

namespace {

template <typename Text> LineBreak lineBreakIn(Text text, qsizetype from)
{
    const auto isLineEnd = [](auto c) { return c == u'\r' || c == u'\n'; };
    const auto end = std::find_if(text.begin() + from, text.end(), isLineEnd);
    const qsizetype at = end - text.begin();
    if (end == text.end())
        return {at, 0};
    const bool crLf = *end == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n';
    return {at, crLf ? 2 : 1};
}

} // namespace

LineBreak nextLineBreak(QByteArrayView text, qsizetype from)
{
    return lineBreakIn(text, from);
}

LineBreak nextLineBreak(QStringView text, qsizetype from)
{
    return lineBreakIn(text, from);
}

QString lineBreaksToSpaces(QStringView text)
{
    QString oneLine;
    oneLine.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const LineBreak end = nextLineBreak(text, at);
        oneLine += text.sliced(at, end.at - at);
        if (end.length > 0)
            oneLine += u' ';
        at = end.next();
    }
    // A text document's own breaks, which a field may be handed in pasted text.
    oneLine.replace(QChar::LineSeparator, u' ');
    oneLine.replace(QChar::ParagraphSeparator, u' ');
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

static_assert(plainCharacter(QChar::ParagraphSeparator) == u'\n' &&
              plainCharacter(0xFDD1) == u'\n' && plainCharacter(0x2027) == 0x2027 &&
              plainCharacter(0xFDD2) == 0xFDD2);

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
