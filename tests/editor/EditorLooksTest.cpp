#include "Main.h"
#include "ProgramLocation.h"
#include "ScopedFaces.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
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
        // EXPECT, not ASSERT: a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

private:
    // Declared after `dir`, which must already exist when this member takes its path from it.
    ScopedProgramPath m_program;
};

QImage premultiplied(const QImage& image)
{
    // QImage's comparison also compares the pixel format, so both sides are brought to the same
    // one first.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// `icon` painted into a transparent picture of `size`.
QImage painted(const QIcon& icon, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill two equal icons could compare as
    // different.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    painter.end();
    return image;
}

// The same, with the designed faces there or missing.
class EditorCaptions : public EditorLooks, public ::testing::WithParamInterface<test::Faces> {
protected:
    // Set up before the test body runs, so the faces are chosen before start() builds the window.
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
    // Without this stop the second check could pass on the first, shorter text.
    ASSERT_EQ(w.Label45->text(), QStringLiteral("AutoEmail is Disabled"));
    EXPECT_EQ(test::lines(test::captionsThatDoNotFit(w)), "") << "with the automatic e-mail off";
}

// The design places a group's controls inside its frame, the first row
// just below the frame's top line; none may sit on that line or beyond it.
TEST_P(EditorCaptions, EveryControlOfAGroupSitsInsideItsFrame)
{
    TForm1& w = start();
    for (int page = 0; page < w.PageControl1->count(); ++page) {
        w.PageControl1->setCurrentIndex(page);
        QTest::qWait(0);
    }
    EXPECT_EQ(test::lines(test::controlsOutsideTheirGroup(w)), "");
    EXPECT_EQ(w.CheckBox1->geometry(), QRect(9, 15, 97, 17)) << "at its designed place";
}

INSTANTIATE_TEST_SUITE_P(Faces, EditorCaptions,
                         ::testing::Values(test::Faces::Designed, test::Faces::Missing));

TEST_F(EditorLooks, TheWindowCarriesTheEditorsIconInEveryWindowIconSizeOnceDrawn)
{
    // Clears what an earlier test may have left application-wide; otherwise the comparison with
    // the application's icon below would not start from nothing.
    QApplication::setWindowIcon(QIcon());
    form = std::make_unique<TForm1>();
    EXPECT_FALSE(form->testAttribute(Qt::WA_SetWindowIcon)) << "an icon before the first drawing";
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(form->testAttribute(Qt::WA_SetWindowIcon));
    const QIcon icon = form->windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Equal cache keys mean the very same icon, not merely one with equal pictures.
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), icon.cacheKey())
        << "boxes shown while no window is active carry the editor's icon too";
    EXPECT_THAT(icon.availableSizes(), UnorderedElementsAreArray(test::IconThemeSizes));
    const QImage picture(QStringLiteral(":/icons/quilledit-48.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(premultiplied(icon.pixmap(48).toImage()), premultiplied(picture))
        << "the editor's own picture, not the viewer's";

    // Whatever is asked of it, the icon answers as Qt's own icon of the same
    // pictures: each stored size, sizes between and beyond them, and the
    // looks that Qt makes from the pictures.
    QIcon stored;
    for (const QSize size : test::IconThemeSizes)
        stored.addFile(QStringLiteral(":/icons/quilledit-%1.png").arg(size.width()), size);
    struct Request {
        int size;
        QIcon::Mode mode;
    };
    QList<Request> requests;
    for (const QSize size : test::IconThemeSizes)
        requests.append({size.width(), QIcon::Normal});
    requests += {{40, QIcon::Normal},   {200, QIcon::Normal},  {256, QIcon::Normal},
                 {16, QIcon::Disabled}, {48, QIcon::Disabled}, {32, QIcon::Selected}};
    for (const auto& [size, mode] : requests) {
        // The size is compared apart from the pixels, so a failure shows whether the choice of
        // size or the drawing differs.
        EXPECT_EQ(icon.actualSize(QSize(size, size), mode),
                  stored.actualSize(QSize(size, size), mode))
            << size << " px, look " << mode;
        EXPECT_EQ(premultiplied(icon.pixmap(size, mode).toImage()),
                  premultiplied(stored.pixmap(size, mode).toImage()))
            << size << " px, look " << mode;
    }
    EXPECT_EQ(icon.availableSizes(QIcon::Disabled), stored.availableSizes(QIcon::Disabled));
    EXPECT_EQ(painted(icon, QSize(20, 20)), painted(stored, QSize(20, 20)));
    // In a target of 300 by 100 the square picture is at most 100 wide, so its placement in the
    // spare width is compared too.
    EXPECT_EQ(painted(icon, QSize(300, 100)), painted(stored, QSize(300, 100)));
}

TEST_F(EditorLooks, EveryControlThatTakesTheFocusHasAnAccessibleName)
{
    TForm1& w = start();
    EXPECT_EQ(test::lines(test::focusableControlsWithoutName(w)), "");
}
