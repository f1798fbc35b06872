#include "OutputFolder.h"

#include "ProgramLocation.h"

namespace quillery {

QString saveDirFor(const QString& folder)
{
    if (folder.endsWith(pathSeparator()))
        return folder;
    return folder + pathSeparator();
}

QString fileNamePart(const QString& path)
{
    // The folder part ends at the last separator (and colon, where drives
    // have letters); what follows it is the name.
    return path.mid(folderPart(path).size());
}

} // namespace quillery
