#pragma once

#include "Application.h"

namespace quillery {

// The editor's title, file version and publisher, with which the program
// names itself; the version is the one set in the root CMakeLists.txt.
[[nodiscard]] ApplicationInfo editorInfo();

} // namespace quillery
