#include "MinutesSearch.h"

#include "CheckedFile.h"
#include "MinutesText.h"

#include <QByteArray>

#include <algorithm>
#include <optional>

namespace quillery {

namespace {

// The bytes read at a time. A slice is searched up to its last line feed,
// so that no line is cut; the rest goes on with the next slice.
constexpr qsizetype SliceBytes = qsizetype(1024) * 1024;

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool searchable(const SearchTerms& terms)
{
    return !terms.words.isEmpty() && std::none_of(terms.words.begin(), terms.words.end(),
                                                  [](QChar c) { return isLineBreak(c); });
}

Qt::CaseSensitivity sensitivity(const SearchTerms& terms)
{
    return terms.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// The line of `text` around `at`, without its line end.
QString lineAround(QStringView text, qsizetype at)
{
    qsizetype start = at;
    while (start > 0 && !isLineBreak(text[start - 1]))
        --start;
    qsizetype end = at;
    while (end < text.size() && !isLineBreak(text[end]))
        ++end;
    return text.sliced(start, end - start).toString();
}

// Adds the hits of `text` (whole lines) to `hits`.
void countHits(QStringView text, const SearchTerms& terms, MinutesHits& hits)
{
    for (qsizetype at = findForward(text, 0, terms); at >= 0;
         at = findForward(text, at + terms.words.size(), terms)) {
        if (hits.count == 0)
            hits.firstLine = lineAround(text, at);
        ++hits.count;
    }
}

// The words as the bytes of a file are searched for them (see countHits):
// their ASCII, with the two characters beyond ASCII that fold to ASCII
// letters (U+017F long s, U+212A Kelvin sign) as those letters when case
// does not matter; none for words with any other character beyond ASCII.
std::optional<QByteArray> asciiWords(const SearchTerms& terms)
{
    QByteArray words;
    words.reserve(terms.words.size());
    for (const QChar c : terms.words) {
        if (c.unicode() < 0x80)
            words += char(c.unicode());
        else if (!terms.matchCase && c.unicode() == 0x017f)
            words += 's';
        else if (!terms.matchCase && c.unicode() == 0x212a)
            words += 'k';
        else
            return std::nullopt;
    }
    return words;
}

// The line of `bytes` (whole lines) that the hit at `at` lies in, as the
// view shows it.
QString lineAt(QByteArrayView bytes, qsizetype at, const SearchTerms& terms)
{
    const qsizetype start = std::max(bytes.lastIndexOf('\r', at), bytes.lastIndexOf('\n', at)) + 1;
    qsizetype end = at;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    const QString line = minutesText(bytes.sliced(start, end - start).toByteArray());
    return lineAround(line, std::max<qsizetype>(0, findForward(line, 0, terms)));
}

// Whether `bytes` hold `sequence` (a character's UTF-8), found by its lead
// byte, which the C library finds many bytes a step.
bool holds(QByteArrayView bytes, QByteArrayView sequence)
{
    for (qsizetype at = bytes.indexOf(sequence.front()); at >= 0;
         at = bytes.indexOf(sequence.front(), at + 1)) {
        if (bytes.sliced(at).startsWith(sequence))
            return true;
    }
    return false;
}

// Adds the hits of `bytes` (whole lines) to `hits`. Qt searches Latin-1 text
// several times faster than UTF-16 text without regard to case: without
// that, a search of ten years of minutes took three times as long as grep,
// against a budget of twice. Words of ASCII match the bytes themselves
// exactly where they match the text that the bytes stand for in either
// encoding, since every byte beyond ASCII belongs to a character beyond
// ASCII, and no such character folds to an ASCII letter but the two that
// asciiWords() turns into theirs.
void countHits(QByteArrayView bytes, const SearchTerms& terms, MinutesHits& hits)
{
    static constexpr QByteArrayView LongSInUtf8 = "\xc5\xbf";
    static constexpr QByteArrayView KelvinSignInUtf8 = "\xe2\x84\xaa";
    const std::optional<QByteArray> words = asciiWords(terms);
    if (!words ||
        (!terms.matchCase && (holds(bytes, LongSInUtf8) || holds(bytes, KelvinSignInUtf8)))) {
        countHits(minutesText(QByteArray::fromRawData(bytes.data(), bytes.size())), terms, hits);
        return;
    }
    const QLatin1StringView text(bytes);
    const QLatin1StringView needle(*words);
    for (qsizetype at = text.indexOf(needle, 0, sensitivity(terms)); at >= 0;
         at = text.indexOf(needle, at + needle.size(), sensitivity(terms))) {
        if (hits.count == 0)
            hits.firstLine = lineAt(bytes, at, terms);
        ++hits.count;
    }
}

} // namespace

qsizetype findForward(QStringView text, qsizetype from, const SearchTerms& terms)
{
    if (!searchable(terms) || from < 0 || from > text.size())
        return -1;
    return text.indexOf(terms.words, from, sensitivity(terms));
}

qsizetype findBackward(QStringView text, qsizetype end, const SearchTerms& terms)
{
    if (!searchable(terms))
        return -1;
    const qsizetype lastStart = std::min(end, text.size()) - terms.words.size();
    if (lastStart < 0)
        return -1;
    return text.lastIndexOf(terms.words, lastStart, sensitivity(terms));
}

MinutesHits searchMinutesFile(const QString& path, const SearchTerms& terms)
{
    MinutesHits hits;
    CheckedFile file(path, "rb", FileLock::Shared);
    if (!searchable(terms))
        return hits;
    QByteArray pending;
    for (;;) {
        const qsizetype kept = pending.size();
        pending.resize(kept + SliceBytes);
        const qsizetype read = file.read(pending.data() + kept, SliceBytes);
        pending.resize(kept + read);
        // The viewer shows nothing after a zero byte.
        const qsizetype zero = pending.indexOf('\0', kept);
        if (zero >= 0)
            pending.truncate(zero);
        const bool last = read < SliceBytes || zero >= 0;
        const qsizetype end = last ? pending.size() : pending.lastIndexOf('\n') + 1;
        countHits(QByteArrayView(pending).first(end), terms, hits);
        if (last)
            break;
        pending.remove(0, end);
    }
    file.close();
    return hits;
}

} // namespace quillery
