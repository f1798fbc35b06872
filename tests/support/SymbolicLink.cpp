/*
 * Makes and reads symbolic links with the POSIX calls, and creates the pair of folders that a link
 * test needs; on Windows making a link fails and reading one gives an empty target.
 */
#include "SymbolicLink.h"

#include <QDir>
#include <QFile>

#ifndef _WIN32
#include <climits>
#include <unistd.h>
#endif

namespace quillery::test {

bool makeSymbolicLink(const QString& target, const QString& linkPath)
{
#ifdef _WIN32
    (void)target;
    (void)linkPath;
    return false;
#else
    return ::symlink(QFile::encodeName(target).constData(),
                     QFile::encodeName(linkPath).constData()) == 0;
#endif
}

QString symbolicLinkTarget(const QString& linkPath)
{
#ifdef _WIN32
    (void)linkPath;
    return {};
#else
    char buffer[PATH_MAX];
    // readlink() adds no terminating zero, so the name's length comes from its result, which is -1
    // on failure.
    const ssize_t size = ::readlink(QFile::encodeName(linkPath).constData(), buffer, sizeof buffer);
    return size < 0 ? QString() : QFile::decodeName(QByteArray(buffer, qsizetype(size)));
#endif
}

LinkedFile::LinkedFile(const QString& name, bool relative)
    : link(here + QLatin1Char('/') + name)
    , target(shared + QLatin1Char('/') + name)
    , linkText(relative ? QStringLiteral("../shared/") + name : target)
{
    QDir().mkpath(here);
    QDir().mkpath(shared);
}

} // namespace quillery::test
