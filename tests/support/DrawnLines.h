#pragma once

#include <QPlainTextEdit>
#include <QRectF>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <ostream>
#include <vector>

namespace quillery::test {

// One line as a plain text edit draws it: its characters and where it stands
// across, and how high it is.
struct DrawnLine {
    QString text;
    qreal x = 0;
    qreal width = 0;
    qreal height = 0;

    bool operator==(const DrawnLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DrawnLine& line)
{
    return out << '"' << line.text.toStdString() << "\" at " << line.x << ", " << line.width << 'x'
               << line.height;
}

// The lines that `edit` draws, each paragraph laid out by the edit's own
// layout as painting lays it out. A line that a line separator ends is
// given without it.
inline std::vector<DrawnLine> drawnLines(const QPlainTextEdit& edit)
{
    std::vector<DrawnLine> lines;
    const QTextDocument* document = edit.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        (void)document->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QString text = block.text().mid(line.textStart(), line.textLength());
            if (text.endsWith(QChar::LineSeparator))
                text.chop(1);
            const QRectF place = line.naturalTextRect();
            lines.push_back({text, place.x(), place.width(), place.height()});
        }
    }
    return lines;
}

inline QStringList texts(const std::vector<DrawnLine>& lines)
{
    QStringList result;
    for (const DrawnLine& line : lines)
        result.append(line.text);
    return result;
}

} // namespace quillery::test
