/*
 * Stands in for a real dictionary in the spelling tests. testDictionary() builds the word list and
 * suggestion table, fakeEngines() wraps them in a factory, and that factory makes an engine
 * holding them whenever it is called. Both questions an engine answers first check that they come
 * from the GUI thread.
 */
#include "FakeSpellEngine.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace quillery::test {

namespace {

// The checker asks its engine from the GUI thread only (hunspell is not
// thread-safe); the worker thread merely makes it.
void expectGuiThread()
{
    // A non-fatal check: the failure is recorded and the caller still gets its answer.
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread())
        << "the engine was asked from another thread";
}

} // namespace

FakeSpellEngine::FakeSpellEngine(const QStringList& words, QHash<QString, QStringList> suggestions)
    : m_words(words)
    , m_suggestions(std::move(suggestions))
{
}

bool FakeSpellEngine::isKnown(const QString& word)
{
    expectGuiThread();
    // "o’clock" is unknown here although the list holds "o'clock", so a checker that passes ’ on
    // gets a mark.
    return !word.contains(u'’') && m_words.contains(word);
}

QStringList FakeSpellEngine::suggestions(const QString& word)
{
    expectGuiThread();
    // A word without an entry gives an empty list.
    return m_suggestions.value(word);
}

FakeDictionary testDictionary()
{
    FakeDictionary dictionary;
    for (const char* word :
         {"a",       "about",   "all",     "and",     "at",      "big",     "call",  "cat",
          "don't",   "end",     "example", "fixed",   "for",     "get",     "goal",  "home",
          "I",       "is",      "it",      "its",     "known",   "line",    "lot",   "mail",
          "meeting", "met",     "minutes", "not",     "o'clock", "of",      "on",    "or",
          "ours",    "parts",   "plant",   "press",   "quoted",  "receive", "sales", "saw",
          "see",     "station", "stopped", "the",     "then",    "to",      "tour",  "units",
          "well",    "went",    "wide",    "workers", "world",   "wrote",   "Zorro"})
        dictionary.words.append(QString::fromLatin1(word));
    // Suggestions need not be known words: "wold" is offered but is not in the list above.
    dictionary.suggestions = {
        {QStringLiteral("wrold"), {QStringLiteral("world"), QStringLiteral("wold")}},
        {QStringLiteral("recieve"), {QStringLiteral("receive"), QStringLiteral("relieve")}},
        {QStringLiteral("teh"), {QStringLiteral("the"), QStringLiteral("ten")}},
    };
    return dictionary;
}

SpellEngineFactory fakeEngines(FakeDictionary dictionary)
{
    // The lambda owns its copy of the dictionary, so it may outlive the caller. The folders are
    // ignored.
    return [dictionary = std::move(dictionary)](const QStringList&) {
        return std::make_unique<FakeSpellEngine>(dictionary.words, dictionary.suggestions);
    };
}

SpellEngineFactory noDictionary()
{
    // A null engine is how a factory reports that it found no dictionary.
    return [](const QStringList&) { return std::unique_ptr<SpellEngine>(); };
}

} // namespace quillery::test
