#pragma once

#include "BareWindow.h"

namespace quillery::bench {

// The editor's window as it starts in a fresh folder, as plain controls:
// every control of its design, with its window's font and size.
[[nodiscard]] WindowLayout recordEditorWindow();

} // namespace quillery::bench
