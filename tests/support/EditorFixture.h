#pragma once

#include "Clock.h"
#include "Main.h"
#include "MountTable.h"
#include "MountTables.h"
#include "ProgramLocation.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "UserConfigFolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace quillery::test {

// The editor installed in a fresh folder and started as the program starts
// it: the clock reads `now` (Tuesday 12 March 2002, 8:15:02, unless a test
// moves it), every dialog is answered by `dialogs`, and "Quit/Save" counts
// in `quits` instead of ending the test program. Its folders lie on a local
// disk, and the user's own configuration folder is a fresh one.
class EditorFixture : public ::testing::Test {
protected:
    EditorFixture()
        : m_program(dir.file(QStringLiteral("quilledit")))
        , m_clock([this] { return now; })
    {
    }

    [[nodiscard]] QString settingsPath() const { return dir.file(QStringLiteral("quilledit.INI")); }
    [[nodiscard]] QByteArray settings() const { return readBytes(settingsPath()); }
    // The program's folder as the editor names it: with its separator.
    [[nodiscard]] QString programFolder() const { return dir.path() + QLatin1Char('/'); }
    // The minutes file of `now`'s day when the editor started then.
    [[nodiscard]] QString minutesPath() const { return dir.file(QStringLiteral("031202.mnt")); }

    // Creates the window, the settings file first holding `settingsText`
    // unless that is empty (then the file stays as it is).
    TForm1& start(const QByteArray& settingsText = {})
    {
        if (!settingsText.isEmpty())
            writeBytes(settingsPath(), settingsText);
        form = std::make_unique<TForm1>();
        form->QuitApplication = [this] { ++quits; };
        return *form;
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    QDateTime now{QDate(2002, 3, 12), QTime(8, 15, 2)};
    int quits = 0;
    std::unique_ptr<TForm1> form;

private:
    ScopedProgramPath m_program;
    ScopedClock m_clock;
    TempDir m_userConfig;
    ScopedUserConfigFolder m_userConfigFolder{m_userConfig.path()};
    ScopedMountTable m_mounts{localDiskTable()};
};

} // namespace quillery::test
