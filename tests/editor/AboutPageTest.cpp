/*
 * Drives the editor's about page with simulated mouse input and checks its picture, the look of
 * its links and what a click on them opens. The AboutPage fixture brings that page to the front
 * and puts a recording opener in place, so a test clicks and then reads the recorded targets and
 * dialog messages. A test that needs a failure sets the opener's answer before it clicks.
 * AboutLogo leaves the starting page alone, because the moment the logo gets decoded is what it
 * observes.
 */
#include "Application.h"
#include "EditorFixture.h"
#include "Main.h"
#include "ProgramLocation.h"
#include "ScriptedDialogs.h"
#include "ShellOpen.h"
#include "TempDir.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quillery;

namespace {

// The editor in a fresh folder, its links handed to a fake opener that
// records the targets and answers with `outcome`.
class AboutPage : public test::EditorFixture {
protected:
    AboutPage()
        : m_opener([this](const QString& target) {
            // Runs at each open and reads outcome then, so a test can change the answer between
            // two clicks.
            targets.append(target);
            return outcome;
        })
    {
        start();
        form->PageControl1->setCurrentWidget(form->TabSheet3);
        form->show();
    }

    void click(QWidget* control, QPoint at = {})
    {
        // QPoint(0, 0) counts as null too, so asking for the top-left corner clicks the centre
        // instead.
        QTest::mouseClick(control, Qt::LeftButton, {}, at.isNull() ? control->rect().center() : at);
    }

    QStringList targets;
    OpenerOutcome outcome{OpenerOutcome::State::Exited, 0};

private:
    // Declared after targets and outcome, so it is destroyed before the members its callback uses.
    ScopedOpener m_opener;
};

} // namespace

TEST_F(AboutPage, TheLogoIsAColourPictureShownAtItsNaturalSize)
{
    const QPixmap logo = form->Image1->pixmap();
    ASSERT_FALSE(logo.isNull()) << "the logo is stored in the program";
    EXPECT_EQ(logo.size(), QSize(300, 97));
    EXPECT_FALSE(form->Image1->hasScaledContents());
    EXPECT_EQ(form->Image1->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_FALSE(logo.toImage().isGrayscale());
}

// The editor starts on another page: the logo is decoded when its page is
// first shown, and is there in that page's first drawing.
class AboutLogo : public test::EditorFixture {};

TEST_F(AboutLogo, IsReadWhenItsPageIsFirstShown)
{
    TForm1& w = start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.Image1->pixmap().isNull()) << "decoded at the start";
    w.PageControl1->setCurrentWidget(w.TabSheet3);
    // No events are processed between the page switch and this check, so the picture has to be set
    // during the switch itself, ahead of any painting.
    EXPECT_EQ(w.Image1->pixmap().size(), QSize(300, 97));
}

TEST_F(AboutPage, TheLinksLookLikeLinksAndTheCreditDoesNot)
{
    for (const QLabel* link : {form->Label35, form->Label36}) {
        const std::string name = link->objectName().toStdString();
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue)) << name;
        EXPECT_TRUE(link->font().underline()) << name;
        EXPECT_EQ(link->font().pointSize(), 8) << name;
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor) << name;
    }
    EXPECT_FALSE(form->Label33->font().underline());
    EXPECT_NE(form->Label33->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(AboutPage, EachLinkOpensItsTargetAndNothingElseOpensAnything)
{
    click(form->Image1);
    click(form->Label33);
    EXPECT_TRUE(targets.isEmpty());

    click(form->Label35);
    click(form->Label36);
    EXPECT_EQ(targets, (QStringList{QStringLiteral("https://quillery.harnock.example/"),
                                    QStringLiteral("mailto:minutes@harnock.example")}));
    EXPECT_TRUE(
        form->Label36->text().endsWith(targets.last().mid(QStringLiteral("mailto:").size())))
        << "the caption names the address the link writes to";
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(AboutPage, AClickIsAPressAndAReleaseOnTheLink)
{
    // Right button, or a press let go outside the link: no click.
    QTest::mouseClick(form->Label35, Qt::RightButton, {}, form->Label35->rect().center());
    // Press and release are sent separately so that the release can land at (-5, -5), outside the
    // label.
    QTest::mousePress(form->Label35, Qt::LeftButton, {}, form->Label35->rect().center());
    QTest::mouseRelease(form->Label35, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_TRUE(targets.isEmpty());

    // A double click, as the window system delivers it (press, release,
    // press, double click, release), opens the target once.
    const QPoint onLink = form->Label36->mapTo(form.get(), form->Label36->rect().center());
    // The event goes to the window rather than the label, hence the point mapped to the form's
    // coordinates. The list is still empty here, so a single entry shows that the second release
    // added none.
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, onLink);
    EXPECT_EQ(targets, QStringList{QStringLiteral("mailto:minutes@harnock.example")});
}

TEST_F(AboutPage, AFailedOpenIsShownAndTheEditorGoesOn)
{
    outcome = {OpenerOutcome::State::Exited, 3};
    click(form->Label36);
    // Stops the test here if there is no message, since the next lines index the first one.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages()[0].caption, applicationTitle());
    EXPECT_EQ(
        dialogs.messages()[0].text,
        QStringLiteral("There is no application associated with the given filename extension."));

    outcome = {OpenerOutcome::State::StillRunning, 0};
    click(form->Label35);
    EXPECT_EQ(targets.size(), 2);
    // Still the one message from the first click: an opener that keeps running counts as success.
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(form->isVisible());
}
