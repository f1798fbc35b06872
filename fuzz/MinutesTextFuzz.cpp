// The viewer's reading of a whole minutes file: any bytes give the text up
// to the first zero byte, every byte kept, read as UTF-8 when the whole file
// is valid UTF-8 and as Windows-1252 otherwise; reading the same bytes from
// a file gives the same text.

#include "FuzzSupport.h"
#include "MinutesText.h"
#include "UserError.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace quillery;
using namespace quillery::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray shown = zero < 0 ? bytes : bytes.first(zero);

    const QString text = minutesText(bytes);
    FUZZ_CHECK(!text.contains(QChar(0)));
    if (isValidUtf8(bytes)) {
        // Every character and a leading byte-order mark kept, so the text
        // gives back its bytes, line ends included.
        FUZZ_CHECK(text.toUtf8() == shown);
    } else {
        FUZZ_CHECK(text == fromWindows1252(shown));
    }

    const QString path = scratchFolder() + QStringLiteral("/minutes.mnt");
    writeScratchFile(path, bytes);
    try {
        FUZZ_CHECK(readMinutesText(path) == text);
    } catch (const UserError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        FUZZ_FAIL("readMinutesText refused an ordinary file");
    }
    return 0;
}
