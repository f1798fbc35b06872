/*
 * Reads and writes the option flags as "Name=0" or "Name=1" lines, both directions driven by one
 * table that pairs each name with a member pointer.
 */
#include "SpellOptions.h"

#include "SpellingFiles.h"

#include <QStringList>

namespace quillery {

namespace {

struct OptionField {
    const char* name;
    bool SpellOptions::*flag;
};

// An option without a row here is neither read nor stored. The order of the rows is the order of
// the written lines.
constexpr OptionField Fields[] = {
    {"LiveSpelling", &SpellOptions::liveSpelling}, {"LiveCorrect", &SpellOptions::liveCorrect},
    {"Internet", &SpellOptions::internet},         {"Abbreviations", &SpellOptions::abbreviations},
    {"Repeated", &SpellOptions::repeated},         {"Upcase", &SpellOptions::upcase},
    {"Numbers", &SpellOptions::numbers},           {"PrimaryOnly", &SpellOptions::primaryOnly},
};

} // namespace

SpellOptions readSpellOptions(const QString& path)
{
    SpellOptions options;
    for (const QString& line : readSpellingLines(path)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        for (const OptionField& field : Fields) {
            if (name.compare(QLatin1String(field.name), Qt::CaseInsensitive) != 0)
                continue;
            // Any other value leaves the flag as it stands, so the last valid line wins:
            // "Upcase=1", then "Upcase=yes" gives true, and a further "Upcase=0" gives false.
            if (value == QLatin1String("1"))
                options.*field.flag = true;
            else if (value == QLatin1String("0"))
                options.*field.flag = false;
        }
    }
    return options;
}

void writeSpellOptions(const QString& path, const SpellOptions& options)
{
    QStringList lines;
    for (const OptionField& field : Fields)
        lines.append(QLatin1String(field.name) + QLatin1Char('=') +
                     QLatin1Char(options.*field.flag ? '1' : '0'));
    writeSpellingLines(path, lines);
}

} // namespace quillery
