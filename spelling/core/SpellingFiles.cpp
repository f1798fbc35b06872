#include "SpellingFiles.h"

#include "AtomicFileWriter.h"
#include "UserError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quillery {

QStringList readSpellingLines(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLocal8Bit(file.readAll());
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // A line end after the last line adds no further line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

void writeSpellingLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLocal8Bit();
        bytes += "\r\n";
    }
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        AtomicFileWriter writer(path);
        writer.write(bytes);
        writer.commit();
    } catch (const UserError&) {
        // The file is the spell checker's, not one the user chose: name it.
        throw UserError(
            QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace quillery
