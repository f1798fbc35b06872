// The viewer's reading of a whole minutes file: any bytes give the text up
// to the first zero byte, every byte kept, each line (ended by CR or LF) read
// as UTF-8 when its bytes are valid UTF-8 and as Windows-1252 otherwise;
// reading the same bytes from a file gives the same text. The text as the
// view takes it, in pieces of paragraphs, has the same lines, whatever the
// length of a paragraph, also where a piece ends.

#include "FuzzSupport.h"
#include "MinutesText.h"
#include "UserError.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace quillery;
using namespace quillery::fuzz;

namespace {

constexpr QChar LineSeparator(QChar::LineSeparator);

// `text` with every line end as one line feed: CR LF, CR or LF alone, and a
// line separator, which a view shows as a line end too. Left out of the
// coverage that guides the fuzzer: it adds none of the code under test, and
// takes long on a megabyte when traced.
__attribute__((no_sanitize("coverage"))) QString withLineFeeds(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    const char16_t* from = text.utf16();
    const char16_t* const end = from + text.size();
    while (from != end) {
        const char16_t c = *from++;
        if (c == u'\r' && from != end && *from == u'\n')
            ++from;
        *to++ = c == u'\r' || c == QChar::LineSeparator ? u'\n' : c;
    }
    out.truncate(to - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

// Whether `text` reads `bytes` line by line: the same CR and LF at the
// same places, and between them each line's bytes as UTF-8 where they are
// valid UTF-8 (every character, a leading byte-order mark too, so that it
// gives back its bytes) and as Windows-1252 where not.
__attribute__((no_sanitize("coverage"))) bool readsLineByLine(QByteArrayView bytes,
                                                              QStringView text)
{
    qsizetype b = 0;
    qsizetype t = 0;
    for (;;) {
        qsizetype bEnd = b;
        while (bEnd < bytes.size() && bytes[bEnd] != '\r' && bytes[bEnd] != '\n')
            ++bEnd;
        qsizetype tEnd = t;
        while (tEnd < text.size() && text[tEnd] != u'\r' && text[tEnd] != u'\n')
            ++tEnd;
        const QByteArrayView line = bytes.sliced(b, bEnd - b);
        const QStringView read = text.sliced(t, tEnd - t);
        if (isValidUtf8(line) ? read.toUtf8() != line : read != fromWindows1252(line))
            return false;
        if (bEnd == bytes.size() || tEnd == text.size())
            return bEnd == bytes.size() && tEnd == text.size();
        if (text[tEnd].unicode() != char16_t(bytes[bEnd]))
            return false;
        b = bEnd + 1;
        t = tEnd + 1;
    }
}

// forEachShownPiece() holds the lines of `text`, the text of `bytes`, in
// pieces that each end a paragraph, none of them empty.
void checkShownPieces(const QByteArray& bytes, const QString& text, qsizetype paragraphLength)
{
    std::vector<QString> pieces;
    forEachShownPiece(bytes, paragraphLength,
                      [&pieces](QString&& piece) { pieces.push_back(std::move(piece)); });
    FUZZ_CHECK(text.isEmpty() == pieces.empty());
    QString shown;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        FUZZ_CHECK(!piece.isEmpty());
        FUZZ_CHECK(!piece.contains(u'\r'));
        // A piece after it starts a paragraph of its own; the last one may
        // end in the last line without a line end.
        if (i + 1 < pieces.size())
            FUZZ_CHECK(piece.back() == u'\n');
        else
            FUZZ_CHECK(piece.back() != LineSeparator || text.back() == LineSeparator);
        shown += piece;
    }
    FUZZ_CHECK(withLineFeeds(shown) == withLineFeeds(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray shown = zero < 0 ? bytes : bytes.first(zero);

    const QString text = minutesText(bytes);
    FUZZ_CHECK(!text.contains(QChar(0)));
    FUZZ_CHECK(readsLineByLine(shown, text));

    for (const qsizetype paragraphLength : {1, 7, 4096})
        checkShownPieces(bytes, text, paragraphLength);
    // Inputs that start with a record separator, which neither encoding
    // reads apart, once more behind one long line that puts them where the
    // view's first piece (a megabyte) would end, at the input's second byte
    // or later: the piece ends after the next line feed. Only these: a
    // megabyte takes long to check.
    if (size >= 2 && data[0] == 0x1e) {
        const qsizetype pieceBytes = 1024 * 1024;
        const QByteArray filled =
            QByteArray(pieceBytes - 1 - data[1] % qsizetype(size), 'a') + bytes;
        checkShownPieces(filled, minutesText(filled), 4096);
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
