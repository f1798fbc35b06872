#pragma once

#include "Clock.h"
#include "MountTable.h"
#include "MountTables.h"
#include "ProgramLocation.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrintDialogs.h"
#include "TempDir.h"
#include "Unit2.h"
#include "Unit3.h"
#include "UserConfigFolder.h"
#include "unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quillery::test {

// The viewer installed in a fresh folder and started, as the program starts
// it, on Tuesday 12 March 2002; today's file there is 031202.mnt. The folder
// lies on a local disk, and the user's own configuration folder is a fresh
// one.
class ViewerWindows : public ::testing::Test {
protected:
    ViewerWindows()
        : m_program(dir.file(QStringLiteral("quillview")))
        , m_clock(QDateTime(QDate(2002, 3, 12), QTime(8, 15, 2)))
    {
    }

    // Creates the windows as the program does and shows the main window.
    void start()
    {
        form1 = std::make_unique<TForm1>();
        form2 = form1->Form2;
        form1->show();
    }

    [[nodiscard]] QString todaysPath() const { return dir.file(QStringLiteral("031202.mnt")); }
    [[nodiscard]] QString folder() const { return dir.path() + QLatin1Char('/'); }

    // Selects `item` of the chooser's list as a click on it does.
    void select(const QString& item) const
    {
        const auto found = form1->Form3->ListBox1->findItems(item, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << item.toStdString();
        form1->Form3->ListBox1->setCurrentItem(found.first());
    }

    // Double-clicks the chooser's list at `at` (the middle of the selected
    // item when not given).
    void doubleClickList(QPoint at = {}) const
    {
        QListWidget* list = form1->Form3->ListBox1;
        if (at.isNull())
            at = list->visualItemRect(list->currentItem()).center();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // Runs `open`, which is to show the comment window modally, and `whileOpen`
    // while it is open. False when the window did not appear.
    bool withCommentWindow(const std::function<void()>& open,
                           const std::function<void(TForm2&)>& whileOpen)
    {
        bool appeared = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != form2 || !form2->isVisible())
                return;
            appeared = true;
            whileOpen(*form2);
            // A window that the step left open is closed without "Done".
            if (form2->isVisible())
                form2->reject();
        });
        timer.start(0);
        open();
        return appeared;
    }

    // Makes `window` the one that takes the keyboard, as a click on it does.
    // The offscreen platform leaves the focus with a closed dialog, which
    // would keep the main window's shortcuts from working.
    static bool activate(QWidget& window)
    {
        window.activateWindow();
        return QTest::qWaitFor(
            [&] { return QGuiApplication::focusWindow() == window.windowHandle(); });
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    ScriptedPrintDialogs printing;
    std::unique_ptr<TForm1> form1;
    // The main window's comment window, which goes with it.
    TForm2* form2 = nullptr;

private:
    ScopedProgramPath m_program;
    ScopedClock m_clock;
    TempDir m_userConfig;
    ScopedUserConfigFolder m_userConfigFolder{m_userConfig.path()};
    ScopedMountTable m_mounts{localDiskTable()};
};

// Presses a button as the user does, so that an error of its handler reaches
// the application's error handler.
inline void press(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace quillery::test
