#include "Application.h"
#include "FirstEvent.h"
#include "MountTable.h"
#include "MountTables.h"
#include "ViewerFixture.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillery;

namespace {

// The viewer in a fresh folder, shown as the program shows it.
class ViewerLocalLocksNotice : public test::ViewerWindows {
protected:
    // Starts the viewer and returns once its main window is drawn and what
    // the program does after that has run.
    void startShown()
    {
        form1 = std::make_unique<TForm1>();
        form2 = form1->Form2;
        bool settled = false;
        onFirstDrawingDone(*form1, [&] { QTimer::singleShot(0, [&] { settled = true; }); });
        form1->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }));
    }
};

} // namespace

// The viewer checks its own folder, whose files it lists and comments on.
TEST_F(ViewerLocalLocksNotice, ItsFolderIsNamedUntilTheBoxIsTicked)
{
    const ScopedMountTable mounts(test::tableWithMount(dir.path(), "fuse.sshfs"));
    dialogs.answerCheckBox(false);
    dialogs.answerCheckBox(true);
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ASSERT_NO_FATAL_FAILURE(startShown());
        form1.reset();
    }

    ASSERT_EQ(dialogs.messages().size(), 2U) << "the third start, after the tick, says nothing";
    for (const auto& box : dialogs.messages()) {
        EXPECT_EQ(box.kind, MessageKind::Information);
        EXPECT_EQ(box.caption, applicationTitle());
        EXPECT_EQ(box.text,
                  QStringLiteral("The folder ") + dir.path() +
                      QStringLiteral(" is on fuse.sshfs, whose file locks other computers do not "
                                     "see. Minutes saved while a reader on another computer adds "
                                     "a comment can lose that comment. See \"A folder shared "
                                     "between machines\" in the README."));
        EXPECT_EQ(box.checkBox, QStringLiteral("Do not show this again for this folder"));
    }
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(ViewerLocalLocksNotice, AFolderOnALocalDiskOrOnNfsWithLocksIsNotNamed)
{
    for (const QByteArray& table :
         {test::localDiskTable(), test::tableWithMount(dir.path(), "nfs4", "rw,vers=4.2")}) {
        const ScopedMountTable mounts(table);
        ASSERT_NO_FATAL_FAILURE(startShown());
        form1.reset();
    }
    EXPECT_TRUE(dialogs.messages().empty());
}
