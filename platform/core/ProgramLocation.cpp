/*
 * Tells where the program lies, from Qt or from a replacement in one static string that
 * ScopedProgramPath swaps in and later restores. The folder is cut from the same answer, so a
 * replacement moves both.
 */
#include "ProgramLocation.h"

#include <QCoreApplication>
#include <QDir>

// Where a path's folder part ends is each system's own
// (ProgramLocation_posix.cpp, ProgramLocation_windows.cpp).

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
    // An empty replacement counts as none.
    if (!path.isEmpty())
        return path;
    // Qt needs the application object to exist before this call.
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

QChar pathSeparator()
{
    return QDir::separator();
}

QString programFolder()
{
    return folderPart(programFilePath());
}

ScopedProgramPath::ScopedProgramPath(QString path)
    : m_previous(std::exchange(programPathOverride(), std::move(path)))
{
}

ScopedProgramPath::~ScopedProgramPath()
{
    programPathOverride() = std::move(m_previous);
}

} // namespace quillery
