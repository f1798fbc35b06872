#include "PathForms.h"

namespace quillery {

namespace {

bool startsWithDriveLetter(const QString& path)
{
    if (path.size() < 2 || path.at(1) != QLatin1Char(':'))
        return false;
    const char16_t letter = path.at(0).unicode();
    return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

} // namespace

bool isForeignPath(const QString& path)
{
#ifdef _WIN32
    Q_UNUSED(path);
    return false;
#else
    return startsWithDriveLetter(path) || path.startsWith(QLatin1Char('\\'));
#endif
}

bool isRelativePath(const QString& path)
{
#ifdef _WIN32
    return !startsWithDriveLetter(path) && !path.startsWith(QLatin1Char('\\')) &&
           !path.startsWith(QLatin1Char('/'));
#else
    return !isForeignPath(path) && !path.startsWith(QLatin1Char('/'));
#endif
}

} // namespace quillery
