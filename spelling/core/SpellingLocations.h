#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quillery {

// Where the spell checker finds its dictionaries and keeps the user's own
// spelling files.

// The folder of the user's spelling files (own words, auto-correct entries,
// options): the application's folder in the user's configuration folder.
// Tests use a temporary folder through ScopedSpellingConfigFolder.
[[nodiscard]] QString spellingConfigFolder();

// Replaces the configuration folder for the lifetime of the object.
class ScopedSpellingConfigFolder {
public:
    explicit ScopedSpellingConfigFolder(QString folder);
    ~ScopedSpellingConfigFolder();

    ScopedSpellingConfigFolder(const ScopedSpellingConfigFolder&) = delete;
    ScopedSpellingConfigFolder& operator=(const ScopedSpellingConfigFolder&) = delete;

private:
    QString m_previous;
};

// The folders searched for a dictionary, in order: the program's own folder,
// then the system's hunspell folder. Tests replace the list through
// ScopedDictionaryFolders.
[[nodiscard]] QStringList dictionaryFolders();

// Replaces the dictionary folders for the lifetime of the object.
class ScopedDictionaryFolders {
public:
    explicit ScopedDictionaryFolders(QStringList folders);
    ~ScopedDictionaryFolders();

    ScopedDictionaryFolders(const ScopedDictionaryFolders&) = delete;
    ScopedDictionaryFolders& operator=(const ScopedDictionaryFolders&) = delete;

private:
    std::optional<QStringList> m_previous;
};

// The two files of a hunspell dictionary.
struct DictionaryFiles {
    QString affixes; // <language>.aff
    QString words;   // <language>.dic
};

// The dictionary of `language` ("en_US") in the first of `folders` that holds
// both of its files; nothing when none does.
[[nodiscard]] std::optional<DictionaryFiles> findDictionary(const QStringList& folders,
                                                            const QString& language);

} // namespace quillery
