#pragma once

#include <QString>

#include <span>
#include <utility>

namespace quillery {

// The auto-correct list every user starts with: common English typos and
// their corrections, written in small letters (teh → the, recieve → receive).
[[nodiscard]] std::span<const std::pair<const char*, const char*>> builtInTypos();

} // namespace quillery
