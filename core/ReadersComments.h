#pragma once

#include "TextEncoding.h"

#include <QByteArray>

#include <optional>

namespace quillery {

class CheckedFile;

// The readers' comments of a minutes file: everything after the editor's
// closing heading and its underline, each a line of its own, whatever the
// file's line ends (CR LF, LF or a lone CR). Where the two lines are there
// more than once (notes or comments that repeat them), the editor's are
// the one pair that follows an empty line and is followed by the end of the
// file or an empty line, as the editor and the viewer write them. Nothing
// when `file` has no such pair, or where that leaves more than one or none,
// since then the editor's own cannot be told from the others.
[[nodiscard]] std::optional<QByteArray> commentsOf(const QByteArray& file);

// What a save needs to know of the day's file it replaces.
struct DaysFile {
    TextEncoding encoding = TextEncoding::Utf8; // encodingOf() the whole file
    std::optional<QByteArray> comments;         // commentsOf() the file
};

// Bytes of the day's file read at a time: the same small buffer serves the
// whole of a long meeting's file, which is never held whole just to be
// looked at.
inline constexpr qsizetype DaysFilePiece = qsizetype(64) * 1024;

// Reads `file` through from its start, DaysFilePiece bytes at a time, for
// what DaysFile holds; the comments alone are read whole. Throws UserError
// with the file error messages.
[[nodiscard]] DaysFile readDaysFile(CheckedFile& file);

} // namespace quillery
