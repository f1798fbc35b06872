#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quillery {

// File names on Linux are bytes. Names written on Linux are UTF-8, but a
// file copied from a Windows share may carry a Windows-1252 name that is not
// valid UTF-8, and Qt's own conversion would turn such a name into one that
// names no file. The programs therefore keep such names reversibly: every
// byte of an invalid name from 0x80 up is held as the lone surrogate
// U+DC00 + byte (as Python's "surrogateescape" does), and turned back into
// that byte whenever the name is handed to the system. On Windows names are
// UTF-16 already and pass through unchanged.

// The name for the directory entry `bytes`: the UTF-8 name, or the escaped
// one when the bytes are not valid UTF-8.
[[nodiscard]] QString fileNameFromBytes(QByteArrayView bytes);

// The bytes that fileNameFromBytes() read `name` from: UTF-8, with each
// escaped byte turned back into that byte.
[[nodiscard]] QByteArray fileNameBytes(const QString& name);

// The bytes that the system knows `path` by: on Linux fileNameBytes(path),
// for its system calls; on Windows, whose calls take UTF-16, its UTF-8.
[[nodiscard]] QByteArray encodeFileName(const QString& path);

// `path` as the user reads it: each part of it with escaped bytes is shown
// in Windows-1252, the encoding of a name that is not valid UTF-8.
[[nodiscard]] QString displayFileName(const QString& path);

} // namespace quillery
