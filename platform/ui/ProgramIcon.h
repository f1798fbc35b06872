#pragma once

#include <QIcon>
#include <QString>

namespace quillery {

// The window icon of `program` ("quilledit" or "quillview"), in each size of
// the desktop's icon theme from 16 to 128 pixels, from the pictures stored in
// the program; the theme's 256 px picture goes with the applications menu
// entry. The pictures are decoded when first asked for. Null for another
// name.
[[nodiscard]] QIcon programIcon(const QString& program);

} // namespace quillery
