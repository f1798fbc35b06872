/*
 * Keeps the words in order of adding, with two hash sets beside them for lookup: the normalized
 * words and their all-capitals forms. Adding and removing must keep all three in step.
 */
#include "WordList.h"

#include "WordSplitter.h"

namespace quillery {

WordList::WordList(const QStringList& words)
{
    for (const QString& word : words)
        add(word);
}

bool WordList::containsExactly(const QString& word) const
{
    return m_exact.contains(normalizedWord(word));
}

bool WordList::contains(const QString& word) const
{
    const QString w = normalizedWord(word);
    if (w.isEmpty())
        return false;
    if (m_exact.contains(w))
        return true;
    // An initial capital: the entry may start with a small letter.
    if (w.front().isUpper()) {
        QString entry = w;
        entry[0] = entry.front().toLower();
        if (m_exact.contains(entry))
            return true;
    }
    // With the entry "kHz", "KHZ" passes here and "KHz" passed above, but "Khz" is refused: it is
    // neither all capitals nor an entry once its first letter is lowered.
    return w == w.toUpper() && m_capitals.contains(w);
}

bool WordList::add(const QString& word)
{
    const QString w = normalizedWord(word);
    if (w.isEmpty() || m_exact.contains(w))
        return false;
    m_words.append(w);
    m_exact.insert(w);
    m_capitals.insert(w.toUpper());
    return true;
}

bool WordList::remove(const QString& word)
{
    const QString w = normalizedWord(word);
    if (!m_exact.remove(w))
        return false;
    m_words.removeAll(w);
    // Two entries can share one capitals form, as "Polish" and "polish" do, so it cannot simply be
    // removed with one of them.
    rebuildCapitals();
    return true;
}

void WordList::rebuildCapitals()
{
    m_capitals.clear();
    for (const QString& w : m_words)
        m_capitals.insert(w.toUpper());
}

} // namespace quillery
