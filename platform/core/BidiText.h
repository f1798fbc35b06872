#pragma once

#include <QChar>
#include <QStringView>

namespace quillery {

// Whether `text` holds characters of text written from right to left (Hebrew,
// Arabic, ...) or controls of the writing direction. A text view orders the
// lines of a paragraph after the direction of the whole paragraph, which its
// first such character settles, so a line that holds one can look otherwise
// in another paragraph.
[[nodiscard]] inline bool hasBidiText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x0590)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace quillery
