// The mail step's reading of what a server offers in its reply to EHLO: for
// any lines, of any bytes, a keyword is offered exactly when an extension
// line (any line after the first) begins with it, and a mechanism exactly
// when an AUTH line lists it, letter case aside.
//
// The input is the reply's lines, ended by LF.

#include "FuzzSupport.h"
#include "SmtpCapabilities.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>

#include <cstddef>
#include <cstdint>

using namespace quillery;

namespace {

// The offer rules, written out once more to hold the reader to them.
struct ExpectedOffer {
    QSet<QByteArray> keywords;
    QSet<QByteArray> mechanisms;

    explicit ExpectedOffer(const QByteArrayList& lines)
    {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray text = lines[i].mid(4).toUpper();
            QByteArrayList words;
            for (const QByteArray& word : text.split(' ')) {
                for (const QByteArray& piece : word.split('\t')) {
                    if (!piece.isEmpty())
                        words.append(piece);
                }
            }
            if (words.isEmpty())
                continue;
            QByteArray keyword = words.takeFirst();
            if (keyword.startsWith("AUTH=")) {
                if (keyword.size() > 5)
                    words.prepend(keyword.mid(5));
                keyword = "AUTH";
            }
            keywords.insert(keyword);
            if (keyword == "AUTH") {
                for (const QByteArray& word : words)
                    mechanisms.insert(word);
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArrayList lines = input.split('\n');
    const SmtpCapabilities offered(lines);
    const ExpectedOffer expected(lines);

    // Every word of the input, and the words the client asks about.
    QSet<QByteArray> probes = {"STARTTLS", "AUTH", "PLAIN", "LOGIN", "", "AUTH=PLAIN"};
    for (const QByteArray& line : lines) {
        for (const QByteArray& word : line.split(' '))
            probes.insert(word);
    }
    for (const QByteArray& probe : std::as_const(probes)) {
        FUZZ_CHECK(offered.offers(probe) == expected.keywords.contains(probe.toUpper()));
        FUZZ_CHECK(offered.offers(probe.toLower()) == offered.offers(probe));
        FUZZ_CHECK(offered.offersAuthentication(probe) ==
                   expected.mechanisms.contains(probe.toUpper()));
    }
    return 0;
}
