/*
 * Finds replacements for mistyped words in two layers, the user's entries and a hash of built-in
 * typos, and converts the user's layer to and from tab-separated lines. Words to look up and the
 * user's keys both go through normalizedWord(), so that they compare in the same form.
 */
#include "AutoCorrectList.h"

#include "SpellingFiles.h"
#include "TypoTable.h"
#include "WordSplitter.h"

#include <QStringList>

namespace quillery {

namespace {

const QChar Separator = QLatin1Char('\t');

QString withInitialCapital(QString text)
{
    if (!text.isEmpty())
        text[0] = text.front().toUpper();
    return text;
}

} // namespace

AutoCorrectList::AutoCorrectList()
{
    for (const auto& [misspelling, replacement] : builtInTypos())
        m_builtIn.insert(QString::fromUtf8(misspelling), QString::fromUtf8(replacement));
}

std::optional<QString> AutoCorrectList::lookUp(const QString& misspelling) const
{
    for (auto it = m_userEntries.crbegin(); it != m_userEntries.crend(); ++it) {
        if (it->first == misspelling)
            return it->second;
    }
    const auto builtIn = m_builtIn.constFind(misspelling);
    if (builtIn != m_builtIn.cend())
        return *builtIn;
    return std::nullopt;
}

std::optional<QString> AutoCorrectList::replacementFor(const QString& word) const
{
    const QString w = normalizedWord(word);
    if (w.isEmpty())
        return std::nullopt;
    // The exact form goes first, so an entry written with capitals wins over the one in small
    // letters.
    if (auto exact = lookUp(w))
        return exact;
    const QString lower = w.toLower();
    if (lower == w)
        return std::nullopt;
    const auto replacement = lookUp(lower);
    if (!replacement)
        return std::nullopt;
    // A single capital is left to the next test: with an entry from "u" to "you", "U" gives "You",
    // not "YOU".
    if (w.size() > 1 && w == w.toUpper())
        return replacement->toUpper();
    if (w == withInitialCapital(lower))
        return withInitialCapital(*replacement);
    // Mixed case such as "tEH" matches neither pattern and stays as typed.
    return std::nullopt;
}

void AutoCorrectList::add(const QString& misspelling, const QString& replacement)
{
    // Removing first keeps one entry per misspelling and moves one added again to the end of the
    // list.
    remove(misspelling);
    m_userEntries.append({normalizedWord(misspelling), replacement});
}

bool AutoCorrectList::remove(const QString& misspelling)
{
    const QString w = normalizedWord(misspelling);
    return m_userEntries.removeIf([&](const Entry& entry) { return entry.first == w; }) > 0;
}

QList<AutoCorrectList::Entry> readAutoCorrectEntries(const QString& path)
{
    QList<AutoCorrectList::Entry> entries;
    for (const QString& line : readSpellingLines(path)) {
        const qsizetype tab = line.indexOf(Separator);
        if (tab <= 0 || tab == line.size() - 1)
            continue;
        // Only the first tab separates, so a replacement may itself contain tabs.
        entries.append({line.left(tab), line.mid(tab + 1)});
    }
    return entries;
}

void writeAutoCorrectEntries(const QString& path, const QList<AutoCorrectList::Entry>& entries)
{
    QStringList lines;
    for (const auto& [misspelling, replacement] : entries)
        lines.append(misspelling + Separator + replacement);
    writeSpellingLines(path, lines);
}

} // namespace quillery
