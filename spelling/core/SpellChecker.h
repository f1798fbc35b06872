#pragma once

#include "AutoCorrectList.h"
#include "Misspelling.h"
#include "SpellEngine.h"
#include "SpellOptions.h"
#include "WordList.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

namespace quillery {

// The spell checker of a window, shared by all its notes editors: the
// dictionary, the user's own words, the words ignored for the session, the
// auto-correct list and the options.
//
// The dictionary (the engine that spellEngineFactory() makes: en_US, from
// the first of dictionaryFolders() that holds it) and the user's files (from
// spellingConfigFolder()) are loaded in a worker thread, so that creating
// the checker costs the window nothing; when they are in, the checker takes
// them over in its own (the GUI) thread and emits loaded(). Until then, and
// for good when no dictionary was found, it accepts every word. All other
// use is from the GUI thread.
class SpellChecker : public QObject {
    Q_OBJECT

public:
    enum class State {
        Loading,      // the worker has not finished yet
        Ready,        // a dictionary is in use
        NoDictionary, // none was found: every word is accepted
    };

    // When the worker starts; it always starts when the checker is destroyed,
    // if it has not before.
    enum class Start {
        // On the thread's next pass through its event loop: not while the
        // caller is still building things, but before a window that was
        // just shown is painted.
        NextLoopPass,
        // At startLoading(), which a window calls once it has been drawn.
        OnRequest,
    };

    // Loads with the engine factory and the folders that the seams give now.
    explicit SpellChecker(QObject* parent = nullptr, Start start = Start::NextLoopPass);
    // Does not wait for the worker: what it loads for a checker that is gone
    // is thrown away.
    ~SpellChecker() override;

    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    // Hands the worker to the thread pool now, unless it has started.
    void startLoading();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool isLoaded() const { return m_state != State::Loading; }
    [[nodiscard]] bool hasDictionary() const { return m_engine != nullptr; }

    [[nodiscard]] const SpellOptions& options() const { return m_options; }
    // Changes the options and stores them. Throws UserError when they cannot
    // be stored; the options then stay as they were.
    void setOptions(const SpellOptions& options);

    // True when `word` is accepted: by the words ignored for the session, the
    // user's words (unless only the main dictionary counts) or the
    // dictionary, under the options; always true without a dictionary.
    [[nodiscard]] bool isCorrect(const QString& word) const;

    // The dictionary's suggestions for `word`; none without a dictionary.
    [[nodiscard]] QStringList suggestions(const QString& word) const;

    // The stretches of `paragraph` to mark: the words that are not accepted
    // and, when the option is on, the second word of a pair written twice
    // with only spaces between. None without a dictionary.
    [[nodiscard]] QList<Misspelling> misspellings(QStringView paragraph) const;

    // Accepts `word` until the program ends.
    void ignoreAll(const QString& word);
    // Takes back ignoreAll(word).
    void forgetIgnored(const QString& word);

    // Adds `word` to the user's words and stores them. Throws UserError when
    // they cannot be stored; the word is then not added.
    void addToDictionary(const QString& word);
    // Takes back addToDictionary(word). Throws UserError like it.
    void removeFromDictionary(const QString& word);
    [[nodiscard]] const WordList& userWords() const { return m_userWords; }

    // The auto-correct replacement for `word` as typed; nothing when there is
    // none or the checker has not loaded the list yet.
    [[nodiscard]] std::optional<QString> autoCorrection(const QString& word) const;
    // Adds the user's entry and stores the user's entries. Throws UserError
    // when they cannot be stored; the entry is then not added.
    void addAutoCorrect(const QString& misspelling, const QString& replacement);
    // Takes back addAutoCorrect(misspelling, …). Throws UserError like it.
    void removeAutoCorrect(const QString& misspelling);
    [[nodiscard]] const AutoCorrectList& autoCorrectList() const { return m_autoCorrect; }

    // True the first time it is asked once no dictionary was found, so that
    // the user is told once.
    [[nodiscard]] bool takeMissingDictionaryNotice();

    // The files of the user's words, auto-correct entries and options.
    [[nodiscard]] QString userWordsFile() const;
    [[nodiscard]] QString autoCorrectFile() const;
    [[nodiscard]] QString optionsFile() const;

signals:
    // The worker has finished: the checker is Ready or NoDictionary.
    void loaded();
    // The set of accepted words or the options changed: marks shown
    // elsewhere may be out of date.
    void acceptedWordsChanged();

protected:
    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Handoff;

    QString m_configFolder;
    std::shared_ptr<Handoff> m_handoff;
    std::function<void()> m_worker; // empty once started
    int m_startTimer = 0;
    State m_state = State::Loading;
    std::unique_ptr<SpellEngine> m_engine;
    SpellOptions m_options;
    WordList m_userWords;
    WordList m_ignored;
    AutoCorrectList m_autoCorrect;
    bool m_missingDictionaryTold = false;
};

} // namespace quillery
