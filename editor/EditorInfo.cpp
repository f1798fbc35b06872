/*
 * Fills the editor's title, version and company from macros fixed at build time.
 */
#include "EditorInfo.h"

#include "quilledit_version.h"

namespace quillery {

ApplicationInfo editorInfo()
{
    return {QStringLiteral(QUILLERY_PROGRAM_TITLE), QStringLiteral(QUILLERY_FILE_VERSION),
            QStringLiteral(QUILLERY_COMPANY)};
}

} // namespace quillery
