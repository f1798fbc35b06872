/*
 * Answers where the program lies: from one static override shared by the whole process or, while
 * that is empty, from Qt. programFolder() builds on programFilePath(), so a ScopedProgramPath
 * changes both.
 */
#include "ProgramLocation.h"

#include <QCoreApplication>
#include <QDir>

namespace quillery {

namespace {

QString& programPathOverride()
{
    static QString path;
    return path;
}

} // namespace

QString programFilePath()
{
    const QString& path = programPathOverride();
    if (!path.isEmpty())
        return path;
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

QChar pathSeparator()
{
    return QDir::separator();
}

QString folderPart(const QString& path)
{
    // Without a separator this is -1, and left(0) gives an empty string.
    qsizetype end = path.lastIndexOf(pathSeparator());
#ifdef _WIN32
    // "C:a.txt" has its colon at 1, so its folder part is "C:".
    end = std::max(end, path.lastIndexOf(QLatin1Char(':')));
#endif
    return path.left(end + 1);
}

QString programFolder()
{
    return folderPart(programFilePath());
}

ScopedProgramPath::ScopedProgramPath(QString path)
    : m_previous(std::exchange(programPathOverride(), std::move(path)))
{
}

// Nested objects must end in reverse order, since each puts back the path it found.
ScopedProgramPath::~ScopedProgramPath()
{
    programPathOverride() = std::move(m_previous);
}

} // namespace quillery
