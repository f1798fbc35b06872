#include "DesignedFonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace quillery;

// As the programs set them up (the test main does the same), the designed
// families are drawn in Wine's faces, which have the designed sizes, and Gill
// Sans in its stand-in. Wine's "MS Sans Serif" is a bitmap face, which Qt
// only takes as a TrueType file.
TEST(DesignedFonts, EachDesignedFamilyIsDrawnInItsFaceAtItsDesignedSize)
{
    const DesignedFaceSources sources;
    for (const QString& file : sources.fontFiles) {
        if (!QFile::exists(QDir(sources.fontFolder).filePath(file)))
            GTEST_SKIP() << "fonts-wine is not installed: no " << file.toStdString();
    }
    if (!QFontDatabase::hasFamily(QStringLiteral("Gillius ADF")))
        GTEST_SKIP() << "fonts-adf-gillius is not installed";

    const struct {
        const char* family;
        int points;
        bool bold;
        const char* face;
        int height; // of a line, in pixels at 96 dpi
    } cases[] = {
        {"MS Sans Serif", 8, false, "MS Sans Serif", 13},
        {"Tahoma", 9, false, "Tahoma", 12},
        {"Gill Sans", 12, true, "Gillius ADF", 16},
    };
    for (const auto& c : cases) {
        const QFont font = designedFont(QString::fromLatin1(c.family), c.points, c.bold);
        EXPECT_EQ(font.family(), QString::fromLatin1(c.family)) << "the windows name the design";
        const QFontInfo drawn(font);
        EXPECT_EQ(drawn.family().toStdString(), c.face) << c.family;
        EXPECT_EQ(drawn.bold(), c.bold) << c.family;
        EXPECT_EQ(QFontMetrics(font).height(), c.height) << c.family;
    }
}

// The view prints in its font at the printer's resolution, where Windows
// spaces Tahoma's lines by the face's "win" ascent and descent (2472/2048 of
// the size), not by the closer typographic metrics that Wine's copy asks for
// (1989/2048).
TEST(DesignedFonts, TahomaLinesAreSpacedAsWindowsSpacesThemAtPrinterResolution)
{
    const DesignedFaceSources sources;
    if (!QFile::exists(QDir(sources.fontFolder).filePath(QStringLiteral("tahoma.ttf"))))
        GTEST_SKIP() << "fonts-wine is not installed";
    QFont font = designedFont(QStringLiteral("Tahoma"), 9);
    font.setPixelSize(150); // 9 pt at 1200 dpi
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Tahoma"));
    EXPECT_NEAR(QFontMetrics(font).height(), 2472 * 150 / 2048, 2);
}
