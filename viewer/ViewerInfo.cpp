/*
 * Gathers the viewer's title, file version and company, all fixed at compile time.
 */
#include "ViewerInfo.h"

#include "quillview_version.h"

namespace quillery {

ApplicationInfo viewerInfo()
{
    return {QStringLiteral(QUILLERY_PROGRAM_TITLE), QStringLiteral(QUILLERY_FILE_VERSION),
            QStringLiteral(QUILLERY_COMPANY)};
}

} // namespace quillery
