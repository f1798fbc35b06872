#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace quillery {

// A list of words the spell checker accepts besides its dictionary: the
// user's own words and the words ignored for the session. A word in the list
// is accepted as written, with an initial capital, or all in capitals, the
// cases a dictionary word may take; "’" and "'" count as the same.
class WordList {
public:
    WordList() = default;
    explicit WordList(const QStringList& words);

    // True when `word` is in the list in one of the allowed cases.
    [[nodiscard]] bool contains(const QString& word) const;
    // True when `word` is in the list exactly as written.
    [[nodiscard]] bool containsExactly(const QString& word) const;

    // Adds `word` unless it is there exactly as written; returns whether it
    // was added.
    bool add(const QString& word);
    // Removes `word` as written; returns whether it was there.
    bool remove(const QString& word);

    // The words in the order they were added.
    [[nodiscard]] const QStringList& words() const { return m_words; }
    [[nodiscard]] bool isEmpty() const { return m_words.isEmpty(); }

private:
    void rebuildCapitals();

    QStringList m_words;
    QSet<QString> m_exact;
    QSet<QString> m_capitals;
};

} // namespace quillery
