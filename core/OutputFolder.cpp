#include "OutputFolder.h"

#include "MinutesListing.h"
#include "PathForms.h"
#include "PathLimits.h"
#include "ProgramLocation.h"
#include "UserError.h"

#include <algorithm>

namespace quillery {

QString saveDirFor(const QString& folder)
{
    if (folder.endsWith(pathSeparator()))
        return folder;
    return folder + pathSeparator();
}

QString minutesPathFromSaveDir(const QString& saveDir, const QString& programFolder, QDate date)
{
    // The editor may be started from any folder (a terminal, a menu entry of
    // a desktop that picks its own); a relative output folder means the
    // program's, as the settings file that holds it does.
    if (isRelativePath(saveDir))
        return minutesPathFor(programFolder + saveDir, date);
    return minutesPathFor(saveDir, date);
}

void checkMinutesPath(const QString& path)
{
    // The same message as the write gives for a folder that does not exist:
    // to the user, a folder of another system is one. A folder of this
    // system that is missing is left to the write, after the mail, as every
    // other error the write finds.
    if (isForeignPath(path) || isPathTooLong(path))
        throw UserError(QStringLiteral("Invalid filename"));
}

QString fileNamePart(const QString& path)
{
    if (isForeignPath(path)) {
        const qsizetype end =
            std::max({path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')),
                      path.lastIndexOf(QLatin1Char(':'))});
        return path.mid(end + 1);
    }
    // The folder part ends at the last separator (and colon, where drives
    // have letters); what follows it is the name.
    return path.mid(folderPart(path).size());
}

} // namespace quillery
