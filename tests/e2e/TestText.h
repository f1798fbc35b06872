#pragma once

#include <QString>

#include <string>

namespace quillery::test {

// A text as GoogleTest's messages print it.
[[nodiscard]] inline std::string text(const QString& value)
{
    return value.toStdString();
}

} // namespace quillery::test
