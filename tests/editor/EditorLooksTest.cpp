#include "Main.h"
#include "ProgramLocation.h"
#include "ScopedFaces.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowChecks.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace quillery;
using ::testing::UnorderedElementsAreArray;

namespace {

// The editor in a fresh folder, its window shown.
class EditorLooks : public ::testing::Test {
protected:
    EditorLooks()
        : m_program(dir.file(QStringLiteral("quilledit")))
    {
    }

    TForm1& start()
    {
        form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

private:
    ScopedProgramPath m_program;
};

// The same, with the designed faces there or missing.
class EditorCaptions : public EditorLooks, public ::testing::WithParamInterface<test::Faces> {
protected:
    test::ScopedFaces faces{GetParam()};
};

} // namespace

TEST_P(EditorCaptions, EveryCaptionFitsItsControlOnEveryPage)
{
    TForm1& w = start();
    // Each page in turn, as the user opens them.
    for (int page = 0; page < w.PageControl1->count(); ++page) {
        w.PageControl1->setCurrentIndex(page);
        QTest::qWait(0);
    }
    EXPECT_EQ(test::lines(test::captionsThatDoNotFit(w)), "");

    // The mail switch's label has a second, longer text.
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    QTest::mouseClick(w.CheckBox1, Qt::LeftButton);
    ASSERT_EQ(w.Label45->text(), QStringLiteral("AutoEmail is Disabled"));
    EXPECT_EQ(test::lines(test::captionsThatDoNotFit(w)), "") << "with the automatic e-mail off";
}

INSTANTIATE_TEST_SUITE_P(Faces, EditorCaptions,
                         ::testing::Values(test::Faces::Designed, test::Faces::Missing));

TEST_F(EditorLooks, TheWindowCarriesTheEditorsIconInEveryThemeSize)
{
    const QIcon icon = start().windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_THAT(icon.availableSizes(), UnorderedElementsAreArray(test::IconThemeSizes));
    const QImage picture(QStringLiteral(":/icons/quilledit-48.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(icon.pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              picture.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << "the editor's own picture, not the viewer's";
}

TEST_F(EditorLooks, EveryControlThatTakesTheFocusHasAnAccessibleName)
{
    TForm1& w = start();
    EXPECT_EQ(test::lines(test::focusableControlsWithoutName(w)), "");
}
