#pragma once

#include <QIcon>
#include <QString>

namespace quillery {

// The window icon of `program` ("quilledit" or "quillview"), in each size of
// the desktop's icon theme from 16 to 256 pixels, from the pictures stored in
// the program. Null for another name.
[[nodiscard]] QIcon programIcon(const QString& program);

} // namespace quillery
