#pragma once

#include "FakeSpellEngine.h"
#include "QtPrinters.h"
#include "SpellChecker.h"
#include "SpellEngineFactory.h"
#include "SpellingDecorator.h"
#include "SpellingLocations.h"
#include "TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTextEdit>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace quillery::test {

// The system's en_US dictionary, which the checker's own tests judge with.
inline const QString SystemDictionaryFolder = QStringLiteral("/usr/share/hunspell");

[[nodiscard]] inline bool systemDictionaryInstalled()
{
    return QFileInfo::exists(SystemDictionaryFolder + QStringLiteral("/en_US.dic")) &&
           QFileInfo::exists(SystemDictionaryFolder + QStringLiteral("/en_US.aff"));
}

// Waits, for a bounded time, until `checker` has taken over what its worker
// loaded.
[[nodiscard]] inline bool waitUntilLoaded(const SpellChecker& checker)
{
    return QTest::qWaitFor([&] { return checker.isLoaded(); }, 20000);
}

// Makes testDictionary() the engine of every checker made meanwhile, and
// counts the engines that their workers make.
class CountedSpellEngines {
public:
    CountedSpellEngines()
        : m_factory([made = m_made](const QStringList& folders) {
            ++*made;
            return fakeEngines(testDictionary())(folders);
        })
    {
    }

    // What the workers started so far have made, once they are done.
    [[nodiscard]] int made() const
    {
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
        return *m_made;
    }

private:
    std::shared_ptr<std::atomic<int>> m_made = std::make_shared<std::atomic<int>>(0);
    ScopedSpellEngineFactory m_factory;
};

// The user's spelling files in a fresh folder.
class SpellingFilesTest : public ::testing::Test {
protected:
    SpellingFilesTest()
        : m_configFolder(config.path())
    {
    }

    // A checker that has loaded everything; fails the test when it does not
    // within the time limit.
    std::unique_ptr<SpellChecker> loadedChecker()
    {
        auto checker = std::make_unique<SpellChecker>();
        EXPECT_TRUE(waitUntilLoaded(*checker));
        return checker;
    }

    [[nodiscard]] QString configFile(const QString& name) const { return config.file(name); }

    TempDir config;

private:
    ScopedSpellingConfigFolder m_configFolder;
};

// The user's files in a fresh folder, and testDictionary() as the engine of
// every checker made during the test.
class SpellingTest : public SpellingFilesTest {
protected:
    SpellingTest()
        : m_engine(fakeEngines(testDictionary()))
    {
    }

private:
    ScopedSpellEngineFactory m_engine;
};

// The user's files in a fresh folder, and the real en_US dictionary
// (hunspell) as the only one, for what the dictionary itself decides;
// skipped where it is not installed.
class RealDictionaryTest : public SpellingFilesTest {
protected:
    RealDictionaryTest()
        : m_dictionaries({SystemDictionaryFolder})
    {
    }

    void SetUp() override
    {
        if (!systemDictionaryInstalled())
            GTEST_SKIP() << "the en_US dictionary (hunspell-en-us) is not installed";
    }

private:
    ScopedDictionaryFolders m_dictionaries;
};

// A shown notes box decorated with a loaded checker on the tests' dictionary.
class DecoratedBoxTest : public SpellingTest {
protected:
    void SetUp() override
    {
        checker = loadedChecker();
        edit = std::make_unique<QTextEdit>();
        edit->resize(420, 300);
        decorator = new SpellingDecorator(edit.get(), *checker);
        edit->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
    }

    std::unique_ptr<SpellChecker> checker;
    std::unique_ptr<QTextEdit> edit;
    SpellingDecorator* decorator = nullptr;
};

} // namespace quillery::test
