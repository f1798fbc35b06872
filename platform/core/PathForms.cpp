#include "PathForms.h"

// Which paths are foreign or relative is each system's own
// (PathForms_posix.cpp, PathForms_windows.cpp).

namespace quillery {

bool startsWithDriveLetter(const QString& path)
{
    if (path.size() < 2 || path.at(1) != QLatin1Char(':'))
        return false;
    const char16_t letter = path.at(0).unicode();
    return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

} // namespace quillery
