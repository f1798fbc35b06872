/*
 * Marks unknown and repeated words in a paragraph and keeps the user's words, auto-correct entries
 * and options. The constructor packs the loading of dictionary and files into m_worker,
 * startLoading() hands that to the thread pool, and the result returns as a LoadedEvent, which
 * customEvent() unpacks before it emits loaded(). Without an engine every word counts as correct.
 * Changes to the user's data are written to file before they are adopted in memory.
 */
#include "SpellChecker.h"

#include "SpellEngineFactory.h"
#include "SpellingFiles.h"
#include "SpellingLocations.h"
#include "WordSplitter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMutex>
#include <QThreadPool>
#include <QTimerEvent>

#include <algorithm>

#include <utility>

namespace quillery {

namespace {

const QString UserWordsName = QStringLiteral("UserWords.txt");
const QString AutoCorrectName = QStringLiteral("AutoCorrect.txt");
const QString OptionsName = QStringLiteral("SpellingOptions.txt");

// Everything the worker loads.
struct LoadedSpelling {
    std::unique_ptr<SpellEngine> engine;
    SpellOptions options;
    QStringList userWords;
    QList<AutoCorrectList::Entry> autoCorrect;
};

LoadedSpelling loadSpelling(const SpellEngineFactory& makeEngine,
                            const QStringList& dictionaryFolders, const QString& configFolder)
{
    const QDir config(configFolder);
    LoadedSpelling loaded;
    loaded.options = readSpellOptions(config.filePath(OptionsName));
    loaded.userWords = readSpellingLines(config.filePath(UserWordsName));
    loaded.autoCorrect = readAutoCorrectEntries(config.filePath(AutoCorrectName));
    loaded.engine = makeEngine(dictionaryFolders);
    return loaded;
}

// Carries the loaded spelling from the worker to the checker's thread.
class LoadedEvent : public QEvent {
public:
    explicit LoadedEvent(LoadedSpelling spelling)
        : QEvent(eventType())
        , m_spelling(std::move(spelling))
    {
    }

    // Both the worker and the checker's thread ask for the number; a static local is initialised
    // once even if they do so together, so they agree on it.
    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    // Moves the result out, so it can be taken only once per event.
    LoadedSpelling take() { return std::move(m_spelling); }

private:
    LoadedSpelling m_spelling;
};

bool isAllCapitals(const QString& word)
{
    // The second comparison rules out text without cased letters: "123" equals its own capitals
    // but its small letters too.
    return word == word.toUpper() && word != word.toLower();
}

bool hasDigit(const QString& word)
{
    return std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
}

bool onlySpaces(QStringView text)
{
    // True for empty text as well, so two tokens with nothing between them also pass.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

// The worker posts its result only while the checker exists; the checker's
// destructor clears the receiver under the same lock, and Qt drops events
// still queued for an object it destroys.
struct SpellChecker::Handoff {
    QMutex mutex;
    SpellChecker* receiver = nullptr;
};

SpellChecker::SpellChecker(QObject* parent, Start start)
    : QObject(parent)
    , m_configFolder(spellingConfigFolder())
    , m_handoff(std::make_shared<Handoff>())
{
    m_handoff->receiver = this;
    // The worker may outlive the checker, so it captures copies and the shared handoff, never
    // `this`.
    m_worker = [handoff = m_handoff, makeEngine = spellEngineFactory(),
                folders = dictionaryFolders(), config = m_configFolder] {
        // Loading happens before the lock is taken; otherwise the destructor would have to wait
        // for the whole dictionary.
        auto event = std::make_unique<LoadedEvent>(loadSpelling(makeEngine, folders, config));
        const QMutexLocker lock(&handoff->mutex);
        // postEvent() takes ownership of the event; when there is no receiver, the unique_ptr
        // deletes it.
        if (handoff->receiver != nullptr)
            QCoreApplication::postEvent(handoff->receiver, event.release());
    };
    // A checker is made with its window, and loading the dictionary while
    // the window is still being built, shown and painted makes the window
    // come later: the worker takes memory from the system at once, and
    // painting shares the thread pool. The next pass of the event loop comes
    // after the building; a window waits for its drawing with OnRequest.
    // Without an event loop to wait for, the worker starts at once.
    if (start == Start::NextLoopPass) {
        m_startTimer = startTimer(0);
        if (m_startTimer == 0)
            startLoading();
    }
}

SpellChecker::~SpellChecker()
{
    {
        const QMutexLocker lock(&m_handoff->mutex);
        m_handoff->receiver = nullptr;
    }
    // A checker that goes first still has its worker run, so that what a
    // worker does never depends on how long its checker lived.
    startLoading();
}

// The timer, the destructor and other callers may all come here. Timer id and worker are emptied
// as they are used, so a second call does nothing and the load runs once.
void SpellChecker::startLoading()
{
    if (m_startTimer != 0)
        killTimer(std::exchange(m_startTimer, 0));
    if (m_worker)
        QThreadPool::globalInstance()->start(std::exchange(m_worker, {}));
}

void SpellChecker::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_startTimer)
        startLoading();
    else
        QObject::timerEvent(event);
}

void SpellChecker::customEvent(QEvent* event)
{
    if (event->type() != LoadedEvent::eventType()) {
        QObject::customEvent(event);
        return;
    }
    LoadedSpelling spelling = static_cast<LoadedEvent*>(event)->take();
    m_engine = std::move(spelling.engine);
    m_options = spelling.options;
    m_userWords = WordList(spelling.userWords);
    // Going through add() normalizes the keys and lets a later line of the file replace an earlier
    // one for the same misspelling.
    for (const auto& [misspelling, replacement] : spelling.autoCorrect)
        m_autoCorrect.add(misspelling, replacement);
    // The state is set before the signal, so that slots connected to loaded() already see the
    // outcome. A null engine means that no dictionary was found.
    m_state = m_engine ? State::Ready : State::NoDictionary;
    emit loaded();
}

QString SpellChecker::userWordsFile() const
{
    return QDir(m_configFolder).filePath(UserWordsName);
}

QString SpellChecker::autoCorrectFile() const
{
    return QDir(m_configFolder).filePath(AutoCorrectName);
}

QString SpellChecker::optionsFile() const
{
    return QDir(m_configFolder).filePath(OptionsName);
}

void SpellChecker::setOptions(const SpellOptions& options)
{
    // Written first: if this throws, the options in memory stay as they were and no signal goes
    // out.
    writeSpellOptions(optionsFile(), options);
    m_options = options;
    emit acceptedWordsChanged();
}

bool SpellChecker::isCorrect(const QString& word) const
{
    // Nothing is marked while the dictionary is loading or when there is none.
    if (!m_engine)
        return true;
    const QString w = normalizedWord(word);
    if (m_options.upcase && isAllCapitals(w))
        return true;
    if (m_options.numbers && hasDigit(w))
        return true;
    // Ignored words count even with primaryOnly set, which switches off just the user's own words
    // below.
    if (m_ignored.contains(w))
        return true;
    if (!m_options.primaryOnly && m_userWords.contains(w))
        return true;
    return m_engine->isKnown(w);
}

QStringList SpellChecker::suggestions(const QString& word) const
{
    if (!m_engine)
        return {};
    return m_engine->suggestions(normalizedWord(word));
}

QList<Misspelling> SpellChecker::misspellings(QStringView paragraph) const
{
    QList<Misspelling> marks;
    if (!m_engine)
        return marks;
    const QList<TextToken> tokens = splitWords(paragraph, splitRules(m_options));
    const TextToken* previous = nullptr;
    for (const TextToken& token : tokens) {
        if (token.kind == TokenKind::Word) {
            const QStringView word = paragraph.sliced(token.start, token.length);
            // An unknown word written twice gets the Unknown mark both times, since repetition is
            // tested only for correct words. With word tokens at 0 and 4 in "The the", the gap is
            // one space and case is disregarded, so the second gets start 4, length 3 and
            // Repeated.
            if (!isCorrect(word.toString())) {
                marks.append({token.start, token.length, Misspelling::Kind::Unknown});
            } else if (m_options.repeated && previous != nullptr &&
                       previous->kind == TokenKind::Word &&
                       onlySpaces(
                           paragraph.sliced(previous->end(), token.start - previous->end())) &&
                       word.compare(paragraph.sliced(previous->start, previous->length),
                                    Qt::CaseInsensitive) == 0) {
                marks.append({token.start, token.length, Misspelling::Kind::Repeated});
            }
        }
        // Set for tokens of every kind, so that a token other than a word between two equal words
        // prevents the Repeated mark.
        previous = &token;
    }
    return marks;
}

void SpellChecker::ignoreAll(const QString& word)
{
    // The signal goes out only when the list really changed, which spares listeners a needless
    // recheck.
    if (m_ignored.add(word))
        emit acceptedWordsChanged();
}

void SpellChecker::forgetIgnored(const QString& word)
{
    if (m_ignored.remove(word))
        emit acceptedWordsChanged();
}

void SpellChecker::addToDictionary(const QString& word)
{
    // The change is made on a copy, which replaces m_userWords only after the file is written. A
    // failed write that throws thus leaves memory and file in step, and a word already in the list
    // causes neither a write nor a signal.
    WordList words = m_userWords;
    if (!words.add(word))
        return;
    writeSpellingLines(userWordsFile(), words.words());
    m_userWords = std::move(words);
    emit acceptedWordsChanged();
}

void SpellChecker::removeFromDictionary(const QString& word)
{
    WordList words = m_userWords;
    if (!words.remove(word))
        return;
    writeSpellingLines(userWordsFile(), words.words());
    m_userWords = std::move(words);
    emit acceptedWordsChanged();
}

std::optional<QString> SpellChecker::autoCorrection(const QString& word) const
{
    if (!isLoaded())
        return std::nullopt;
    return m_autoCorrect.replacementFor(word);
}

void SpellChecker::addAutoCorrect(const QString& misspelling, const QString& replacement)
{
    // Works on a copy, as addToDictionary() does. No signal follows, because isCorrect() does not
    // consult this list and the marks stay the same.
    AutoCorrectList list = m_autoCorrect;
    list.add(misspelling, replacement);
    writeAutoCorrectEntries(autoCorrectFile(), list.userEntries());
    m_autoCorrect = std::move(list);
}

void SpellChecker::removeAutoCorrect(const QString& misspelling)
{
    AutoCorrectList list = m_autoCorrect;
    // A misspelling known only from the built-in table has no user entry, so the file is left
    // untouched.
    if (!list.remove(misspelling))
        return;
    writeAutoCorrectEntries(autoCorrectFile(), list.userEntries());
    m_autoCorrect = std::move(list);
}

bool SpellChecker::takeMissingDictionaryNotice()
{
    // Returns true at most once per checker, and not before loading has ended without an engine; a
    // call made earlier does not use up the notice.
    if (m_state != State::NoDictionary || m_missingDictionaryTold)
        return false;
    m_missingDictionaryTold = true;
    return true;
}

} // namespace quillery
