#include "DesignedFonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QList>
#include <QtEndian>

namespace quillery {

namespace {

// A line of ordinary text, and the room it takes in each font of the window
// design (Wine's faces, which have the designed metrics, and for Gill Sans
// its stand-in), in pixels at 96 dpi.
const QString SampleLine = QStringLiteral("The quick brown fox jumps over the lazy dog");

struct DesignedFace {
    const char* family;
    int points;
    bool bold;
    int sampleWidth;
};

constexpr DesignedFace DesignedFaces[] = {
    {"MS Sans Serif", 8, false, 211},
    {"Tahoma", 9, false, 239},
    {"Gill Sans", 12, true, 326},
};

// Below this the text could no longer be read.
constexpr int SmallestPixelSize = 7;

struct InstalledFaces {
    QList<int> fontIds;
    QHash<QString, QStringList> standIns;
};

InstalledFaces& installed()
{
    static InstalledFaces faces;
    return faces;
}

const DesignedFace* designedFace(const QString& family, int points, bool bold)
{
    for (const DesignedFace& face : DesignedFaces) {
        if (family == QLatin1String(face.family) && points == face.points && bold == face.bold)
            return &face;
    }
    return nullptr;
}

int sampleWidth(const QFont& font)
{
    return QFontMetrics(font).horizontalAdvance(SampleLine);
}

// Windows spaces the lines of a TrueType face by its "win" ascent and
// descent, whatever the face asks for. Wine's Tahoma asks for its
// typographic ones (the USE_TYPO_METRICS flag of its OS/2 table), which Qt
// honours, and which would print the view's lines a fifth closer together
// than the design does. Clears that flag in the font file's bytes.
QByteArray withWindowsLineSpacing(QByteArray font)
{
    constexpr quint16 UseTypoMetrics = 0x80;
    constexpr int TableRecords = 12;
    constexpr int TableRecordSize = 16;
    constexpr int FsSelection = 62;
    if (font.size() < TableRecords)
        return font;
    const int tables = qFromBigEndian<quint16>(font.constData() + 4);
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = TableRecords + qsizetype(i) * TableRecordSize;
        if (record + TableRecordSize > font.size())
            break;
        if (font.mid(record, 4) != "OS/2")
            continue;
        const qsizetype field =
            qFromBigEndian<quint32>(font.constData() + record + 8) + FsSelection;
        if (field + 2 <= font.size()) {
            const quint16 selection = qFromBigEndian<quint16>(font.constData() + field);
            qToBigEndian<quint16>(selection & ~UseTypoMetrics, font.data() + field);
        }
        break;
    }
    return font;
}

} // namespace

void installDesignedFonts(const DesignedFaceSources& sources)
{
    InstalledFaces& faces = installed();
    const QDir folder(sources.fontFolder);
    for (const QString& file : sources.fontFiles) {
        QFile font(folder.filePath(file));
        if (!font.open(QIODevice::ReadOnly))
            continue;
        const int id =
            QFontDatabase::addApplicationFontFromData(withWindowsLineSpacing(font.readAll()));
        if (id >= 0)
            faces.fontIds.append(id);
    }
    faces.standIns = sources.standIns;
}

void removeDesignedFonts()
{
    InstalledFaces& faces = installed();
    for (const int id : std::as_const(faces.fontIds))
        QFontDatabase::removeApplicationFont(id);
    faces = {};
}

QFont designedFont(const QString& family, int points, bool bold)
{
    QFont font(family, points);
    font.setBold(bold);
    font.setFamilies(QStringList{family} + installed().standIns.value(family));
    const DesignedFace* design = designedFace(family, points, bold);
    if (design == nullptr || sampleWidth(font) <= design->sampleWidth)
        return font;
    // A wider face stands in: the largest pixel size at which it is as
    // narrow as the design. A face that keeps its width at every size (a
    // bitmap face) is left as it is.
    for (int pixels = QFontInfo(font).pixelSize() - 1; pixels >= SmallestPixelSize; --pixels) {
        QFont smaller = font;
        smaller.setPixelSize(pixels);
        if (sampleWidth(smaller) <= design->sampleWidth)
            return smaller;
    }
    return font;
}

} // namespace quillery
