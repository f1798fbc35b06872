#include "ViewerFixture.h"

#include "ScopedFaces.h"
#include "WindowChecks.h"

#include <QAccessible>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>

#include <gmock/gmock.h>

#include <utility>
#include <vector>

using namespace quillery;
using ::testing::UnorderedElementsAreArray;

namespace {

// The viewer started, with its comment window shown as "Add Comment..."
// shows it (without the modal loop, which the checks do not need).
class ViewerLooks : public test::ViewerWindows {
protected:
    // The three windows by their class names.
    std::vector<std::pair<const char*, QWidget*>> startWindows()
    {
        start();
        form2->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form2));
        return {{"TForm1", form1.get()}, {"TForm2", form2}, {"TForm3", form1->Form3}};
    }
};

// The same, with the designed faces there or missing.
class ViewerCaptions : public ViewerLooks, public ::testing::WithParamInterface<test::Faces> {
protected:
    test::ScopedFaces faces{GetParam()};
};

QString accessibleDescription(QWidget* control)
{
    const QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
    return node == nullptr ? QString() : node->text(QAccessible::Description);
}

} // namespace

TEST_P(ViewerCaptions, EveryCaptionFitsItsControlInEveryWindow)
{
    for (const auto& [name, window] : startWindows())
        EXPECT_EQ(test::lines(test::captionsThatDoNotFit(*window)), "") << name;
}

INSTANTIATE_TEST_SUITE_P(Faces, ViewerCaptions,
                         ::testing::Values(test::Faces::Designed, test::Faces::Missing));

TEST_F(ViewerLooks, EveryWindowCarriesTheViewersIconInEveryThemeSize)
{
    const QImage picture = QImage(QStringLiteral(":/icons/quillview-48.png"))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const auto& [name, window] : startWindows()) {
        const QIcon icon = window->windowIcon();
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_THAT(icon.availableSizes(), UnorderedElementsAreArray(test::IconThemeSizes)) << name;
        EXPECT_FALSE(picture.isNull());
        EXPECT_EQ(icon.pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  picture)
            << name << ": the viewer's own picture, not the editor's";
    }
}

TEST_F(ViewerLooks, EveryControlThatTakesTheFocusHasANameAndTheTextControlsADescription)
{
    for (const auto& [name, window] : startWindows())
        EXPECT_EQ(test::lines(test::focusableControlsWithoutName(*window)), "") << name;
    // What a screen reader says of the view, the chooser's list and the
    // comment box beyond their names.
    for (QWidget* control :
         {static_cast<QWidget*>(form1->Memo1), static_cast<QWidget*>(form1->Form3->ListBox1),
          static_cast<QWidget*>(form2->Memo1)})
        EXPECT_FALSE(accessibleDescription(control).isEmpty())
            << control->window()->objectName().toStdString() << "."
            << control->objectName().toStdString();
}
