#pragma once

// What the fuzz targets share: a check that survives optimised builds, the
// 8-bit encodings spelled out independently of the product's code (so that
// a target compares against the rules, not against the code it tests), and
// a scratch folder for the targets that work on files.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property that the input broke: say which and abort, so that libFuzzer
// keeps the input as a crash. Unlike assert() it is not compiled away by
// NDEBUG.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::quillery::fuzz::fail(__FILE__, __LINE__, #condition);                                \
    } while (false)

// An outcome that the code under test must never reach, such as an error
// it has no cause to raise.
#define FUZZ_FAIL(what) ::quillery::fuzz::fail(__FILE__, __LINE__, what)

namespace quillery::fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

// The character that a Windows-1252 byte stands for. The five bytes that
// the code page leaves unassigned stand for the control characters of the
// same number, as Windows reads them.
[[nodiscard]] char16_t windows1252Character(unsigned char byte);

// The characters that `bytes` stand for in Windows-1252, one for each.
[[nodiscard]] QString fromWindows1252(QByteArrayView bytes);

// The Windows-1252 byte of `c`, or -1 when the code page has none.
[[nodiscard]] int windows1252Byte(char16_t c);

// `text` written in Windows-1252: one "?" for each character the code page
// cannot hold (a character outside the basic plane is one character), zero
// characters left out.
[[nodiscard]] QByteArray toWindows1252(QStringView text);

// Fuzz input as text: UTF-16 code units (lone surrogate halves included,
// an odd last byte dropped) when `utf16`, else UTF-8 (what is not valid
// UTF-8 becoming replacement characters).
[[nodiscard]] QString inputText(const std::uint8_t* data, std::size_t size, bool utf16);

// Whether `bytes` are well-formed UTF-8 (RFC 3629: shortest forms only, no
// surrogates, nothing above U+10FFFF).
[[nodiscard]] bool isValidUtf8(QByteArrayView bytes);

// Whether `text` holds no lone half of a surrogate pair.
[[nodiscard]] bool isWellFormedUtf16(QStringView text);

// `text` without the blanks (space, tab, CR, vertical tab, form feed) at
// its ends, as the settings file reader drops them around names and values.
[[nodiscard]] QStringView trimmedBlanks(QStringView text);

// What a value written into a settings file reads back as: each line break
// (CR LF, CR, LF, the line and the paragraph separator) becomes one blank
// and zero characters are left out on writing; every other character is
// kept, whatever the file's encoding; the reader drops blanks around the
// value and one pair of enclosing quotes, and cuts it at 2047 characters
// (readsAsStoredSettingsValue).
[[nodiscard]] QString storedSettingsValue(QString value);

// Whether `read` is `stored` cut at the longest value a settings file holds;
// the cut may stop short of a character in two halves.
[[nodiscard]] bool readsAsStoredSettingsValue(const QString& read, const QString& stored);

// The lines of `text` as a comment box holds them: CR LF, a lone CR, a lone
// LF, U+2028 and U+2029 each end one, and a break at the very end adds none.
[[nodiscard]] QStringList editorLines(const QString& text);

// A folder of this process's own that lives until the process ends: in
// /dev/shm where there is one, so that the targets that go through files do
// not wear a disk.
[[nodiscard]] QString scratchFolder();

// Replaces the file `path` with `bytes`.
void writeScratchFile(const QString& path, QByteArrayView bytes);

// The bytes of the file `path`.
[[nodiscard]] QByteArray readScratchFile(const QString& path);

} // namespace quillery::fuzz
