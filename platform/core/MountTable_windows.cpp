#include "MountTable.h"

namespace quillery {

QByteArray systemMountTable()
{
    // Windows has no mount table: a share is reached by its drive letter or
    // its server's name, and its locks go to the server (SMB).
    return {};
}

} // namespace quillery
