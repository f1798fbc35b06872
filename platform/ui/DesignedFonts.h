#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

namespace quillery {

// Where the faces of the window design come from. The windows are laid out
// in pixels for "MS Sans Serif" 8 pt, "Tahoma" 9 pt and "Gill Sans" bold
// 12 pt, which a Linux desktop does not have. Wine's font folder holds
// "MS Sans Serif" and "Tahoma" with the metrics of the originals, outside
// the folders that fontconfig searches; faces of Gill Sans's kind stand in
// for it under their own family names.
struct DesignedFaceSources {
    QString fontFolder = QStringLiteral("/usr/share/wine/fonts");
    QStringList fontFiles = {QStringLiteral("ms_sans_serif.ttf"), QStringLiteral("tahoma.ttf")};
    QHash<QString, QStringList> standIns = {
        {QStringLiteral("Gill Sans"), {QStringLiteral("Gillius ADF")}}};
};

// Makes the faces of `sources` available to the program's windows, their
// lines spaced as Windows spaces them. Call once, after the application
// object exists and before the first window is made. A missing file or
// family is no error: designedFont() falls back.
void installDesignedFonts(const DesignedFaceSources& sources = {});

// Takes back what installDesignedFonts() made available, as if none of its
// faces were there.
void removeDesignedFonts();

// The font of the window design: `family` at `points`, bold or not, in the
// designed face or its stand-in. Where neither is there, the face that takes
// their place is made smaller, in whole pixels, until a line of text takes
// no more room than in the designed face, so that the captions still fit
// their controls. The same holds at a resolution other than 96 dpi.
[[nodiscard]] QFont designedFont(const QString& family, int points, bool bold = false);

} // namespace quillery
