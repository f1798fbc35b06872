// The real folder picker of the dialog service, answered from a timer as a
// user would answer it.

#include "DialogService.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace quillery;

namespace {

// Runs `answer` on the folder picker once it is up; records whether it was.
class PickerAnswer {
public:
    // Create this before the call that opens the picker: that call blocks, and only timers already
    // queued can run within it.
    explicit PickerAnswer(std::function<void(QFileDialog&)> answer)
        : m_answer(std::move(answer))
    {
        QTimer::singleShot(0, &m_context, [this] { poll(); });
    }

    [[nodiscard]] bool shown() const { return m_shown; }

private:
    void poll()
    {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (picker == nullptr) {
            // Polls 1 to 499 queue another one 10 ms later and the 500th gives up, so the wait is
            // about five seconds. `shown()` then stays false.
            if (++m_polls < 500)
                QTimer::singleShot(10, &m_context, [this] { poll(); });
            return;
        }
        m_shown = true;
        m_answer(*picker);
    }

    // Ends the polling with the object.
    QObject m_context;
    std::function<void(QFileDialog&)> m_answer;
    bool m_shown = false;
    int m_polls = 0;
};

} // namespace

TEST(FolderPicker, OpensOnTheWholeFileSystemAndConfirmsOnlyFolders)
{
    const test::TempDir dir;
    const QString folder = dir.file(QStringLiteral("Reports"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = dir.write(QStringLiteral("notes.txt"), "x");

    // Filled in while the picker is open and checked only after it has closed, so a failed
    // expectation cannot leave the modal picker waiting for an answer.
    struct Seen {
        QString title;
        QString directory;
        QStringList selectedAtStart;
        bool foldersOnly = false;
        bool modal = false;
        bool stayedOpenForAFile = false;
    } seen;
    const PickerAnswer answer([&](QFileDialog& picker) {
        seen.title = picker.windowTitle();
        seen.directory = picker.directory().absolutePath();
        seen.selectedAtStart = picker.selectedFiles();
        seen.foldersOnly = picker.fileMode() == QFileDialog::Directory &&
                           picker.testOption(QFileDialog::ShowDirsOnly);
        seen.modal = picker.isModal();
        // A file cannot be confirmed: the picker stays.
        picker.selectFile(file);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
        // through the base class it still runs the file dialog's own check of the selection.
        static_cast<QDialog&>(picker).accept();
        // Has to be read before the second accept(), which closes the picker.
        seen.stayedOpenForAFile = picker.isVisible();
        picker.selectFile(folder);
        static_cast<QDialog&>(picker).accept();
    });

    // Blocks until the lambda above has confirmed the folder, so everything in `seen` is set by
    // the next line.
    const std::optional<QString> chosen =
        dialogs().chooseFolder(QStringLiteral("Please select a folder"));
    ASSERT_TRUE(answer.shown()) << "the folder picker did not appear";
    EXPECT_EQ(seen.title, QStringLiteral("Please select a folder"));
    EXPECT_EQ(seen.directory, QDir::rootPath());
    // Either an empty selection or the root folder itself counts as nothing preselected.
    EXPECT_TRUE(seen.selectedAtStart.isEmpty() ||
                seen.selectedAtStart == QStringList{QDir::rootPath()})
        << "no folder is preselected";
    EXPECT_TRUE(seen.foldersOnly);
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.stayedOpenForAFile);
    EXPECT_EQ(chosen, std::optional<QString>(folder));
}

TEST(FolderPicker, CancelGivesNothing)
{
    // Rejecting must give an empty optional, which a caller can tell apart from a chosen path.
    const PickerAnswer answer([](QFileDialog& picker) { picker.reject(); });
    EXPECT_EQ(dialogs().chooseFolder(QStringLiteral("Please select a folder")), std::nullopt);
    EXPECT_TRUE(answer.shown()) << "the folder picker did not appear";
}
