#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quillery {

// The auto-correct list: misspellings that are replaced as soon as they are
// typed. It holds the built-in typo table and the entries the user added;
// a user's entry for a built-in misspelling takes its place.
class AutoCorrectList {
public:
    using Entry = std::pair<QString, QString>; // misspelling, replacement

    // The built-in table alone.
    AutoCorrectList();

    // The replacement for `word`, in the case the word was typed in: an entry
    // as written, or, for a word with an initial capital or all in capitals,
    // the entry in small letters with its replacement capitalised alike
    // ("Teh" gives "The", "TEH" gives "THE"). Nothing when there is none.
    [[nodiscard]] std::optional<QString> replacementFor(const QString& word) const;

    // Adds or replaces the user's entry for `misspelling`.
    void add(const QString& misspelling, const QString& replacement);
    // Removes the user's entry for `misspelling`; the built-in one, if any,
    // applies again. Returns whether there was one.
    bool remove(const QString& misspelling);

    // The user's entries in the order they were added.
    [[nodiscard]] const QList<Entry>& userEntries() const { return m_userEntries; }

private:
    [[nodiscard]] std::optional<QString> lookUp(const QString& misspelling) const;

    QHash<QString, QString> m_builtIn;
    QList<Entry> m_userEntries;
};

// The user's entries stored in the file at `path`, one
// "misspelling<TAB>replacement" a line; lines without a tab or with an empty
// part are left out. A missing file gives none.
[[nodiscard]] QList<AutoCorrectList::Entry> readAutoCorrectEntries(const QString& path);

// Stores the user's entries in the file at `path`. Throws UserError "Unable
// to write to <path>" on failure.
void writeAutoCorrectEntries(const QString& path, const QList<AutoCorrectList::Entry>& entries);

} // namespace quillery
