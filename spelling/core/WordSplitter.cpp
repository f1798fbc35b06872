/*
 * Cuts the paragraph at whitespace into runs, strips the punctuation around each run, then tries
 * the rest as a whole address, as a whole abbreviation and finally as a series of words. Tokens
 * carry offsets into the paragraph instead of text. They come out in ascending order without
 * overlap, which tokenAt() relies on.
 */
#include "WordSplitter.h"

#include <QRegularExpression>

namespace quillery {

namespace {

constexpr char16_t RightQuote = u'\u2019';

bool isAddress(QStringView core)
{
    if (core.contains(u"://"))
        return true;
    if (core.size() > 4 && core.startsWith(u"www.", Qt::CaseInsensitive))
        return true;
    if (core.startsWith(u"mailto:", Qt::CaseInsensitive))
        return true;
    static const QRegularExpression mail(QStringLiteral(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)"));
    return core.contains(u'@') && mail.match(core).hasMatch();
}

bool isAbbreviation(QStringView candidate)
{
    // Parts of one to three letters with at least one period between them: "Ph.D." matches, but
    // "etc." has no second part and becomes the plain word "etc".
    static const QRegularExpression abbreviation(
        QStringLiteral(R"(^\p{L}{1,3}(\.\p{L}{1,3})+\.?$)"));
    return candidate.contains(u'.') && abbreviation.match(candidate).hasMatch();
}

bool allDigits(QStringView word)
{
    for (const QChar c : word) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// Splits the whitespace-free run [start, end) of `text` into tokens.
void splitChunk(QStringView text, qsizetype chunkStart, qsizetype chunkEnd, SplitRules rules,
                QList<TextToken>& tokens)
{
    // Quotes, brackets and punctuation around the run belong to no word.
    qsizetype start = chunkStart;
    qsizetype end = chunkEnd;
    while (start < end && !isWordCharacter(text[start]))
        ++start;
    while (end > start && !isWordCharacter(text[end - 1]))
        --end;
    if (start == end)
        return;
    const QStringView core = text.sliced(start, end - start);
    if (rules.skipAddresses && isAddress(core)) {
        tokens.append({start, end - start, TokenKind::Address});
        return;
    }
    if (rules.acceptAbbreviations) {
        // Trimming has dropped a closing period, so it is taken back for the test and the token:
        // "U.S.A.," is trimmed to "U.S.A", and the token covers the six characters of "U.S.A.".
        const qsizetype withPeriod = end < chunkEnd && text[end] == u'.' ? end + 1 : end;
        if (isAbbreviation(text.sliced(start, withPeriod - start))) {
            tokens.append({start, withPeriod - start, TokenKind::Abbreviation});
            return;
        }
    }
    qsizetype i = start;
    while (i < end) {
        if (!isWordCharacter(text[i])) {
            ++i;
            continue;
        }
        const qsizetype wordStart = i;
        while (i < end) {
            if (isWordCharacter(text[i]))
                ++i;
            else if (isApostrophe(text[i]) && i + 1 < end && isWordCharacter(text[i + 1]))
                i += 2;
            else
                break;
        }
        const QStringView word = text.sliced(wordStart, i - wordStart);
        // The word has at least one character, so allDigits() never sees an empty one. "42" is a
        // Number, "3rd" a Word, and "3.14" gives the two Numbers "3" and "14".
        tokens.append(
            {wordStart, i - wordStart, allDigits(word) ? TokenKind::Number : TokenKind::Word});
    }
}

} // namespace

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == RightQuote;
}

QString normalizedWord(QStringView word)
{
    QString w = word.toString();
    w.replace(QChar(RightQuote), QLatin1Char('\''));
    return w;
}

QList<TextToken> splitWords(QStringView paragraph, SplitRules rules)
{
    QList<TextToken> tokens;
    const qsizetype n = paragraph.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && paragraph[i].isSpace())
            ++i;
        const qsizetype chunkStart = i;
        while (i < n && !paragraph[i].isSpace())
            ++i;
        if (i > chunkStart)
            splitChunk(paragraph, chunkStart, i, rules, tokens);
    }
    return tokens;
}

qsizetype tokenAt(const QList<TextToken>& tokens, qsizetype offset)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Both edges count: for "ab cd", offset 2 gives token 0 and offset 3 gives token 1.
        if (tokens[i].start <= offset && offset <= tokens[i].end())
            return i;
        // Tokens are in ascending order, so no later one can reach back to the offset.
        if (tokens[i].start > offset)
            break;
    }
    return -1;
}

} // namespace quillery
