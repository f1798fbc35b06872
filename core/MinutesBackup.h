#pragma once

#include <QByteArray>
#include <QString>

namespace quillery {

// Keeps `previous`, the bytes of the day's file at `path`, beside it under a
// name no file has yet: `path` + ".bak", then ".2.bak" and so on up to
// ".99.bak", so that no earlier copy is ever replaced. The copy reaches the
// disk whole or not at all (AtomicFileWriter). Returns the name it was
// written under. Throws UserError with the file error messages.
[[nodiscard]] QString keepBackup(const QString& path, const QByteArray& previous);

} // namespace quillery
