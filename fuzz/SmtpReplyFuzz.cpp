// The mail step's reading of a server's replies: any lines, of any bytes,
// give the status, code and shown line that the reply rules say, a reply
// beyond 1,000 lines or 64 KiB is refused with its first line, and a
// finished reply stays as it is.
//
// The input is what a server sends: lines ended by LF (a CR before it stays
// part of the line, as any byte may), read into one reply after another.

#include "FuzzSupport.h"
#include "SmtpReply.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstddef>
#include <cstdint>

using namespace quillery;
using namespace quillery::fuzz;

namespace {

using Status = SmtpReply::Status;

// The reply rules, written out once more to hold the reader to them.
struct ExpectedReply {
    Status status = Status::Incomplete;
    int code = 0;
    QByteArray firstLine;
    QByteArray shownLine;
    qsizetype lines = 0;
    qsizetype bytes = 0; // each line with a CR LF

    [[nodiscard]] static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void add(QByteArrayView line)
    {
        if (status != Status::Incomplete)
            return;
        ++lines;
        bytes += line.size() + 2;
        if (lines > 1000 || bytes > 64 * 1024) {
            status = Status::ProtocolError;
            shownLine = firstLine.isNull() ? line.toByteArray() : firstLine;
            return;
        }
        const bool digits =
            line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]);
        const bool last = digits && (line.size() == 3 || line[3] == ' ');
        const bool more = digits && line.size() > 3 && line[3] == '-';
        if (!last && !more) {
            status = Status::ProtocolError;
            shownLine = line.toByteArray();
            return;
        }
        const int lineCode = line.first(3).toByteArray().toInt();
        if (firstLine.isNull()) {
            firstLine = line.toByteArray();
            code = lineCode;
        } else if (lineCode != code) {
            status = Status::ProtocolError;
            shownLine = firstLine;
            return;
        }
        if (last) {
            status = Status::Complete;
            shownLine = line.toByteArray();
        }
    }
};

void checkSame(const SmtpReply& reply, const ExpectedReply& expected)
{
    FUZZ_CHECK(reply.status() == expected.status);
    FUZZ_CHECK(reply.code() == (expected.status == Status::Complete ? expected.code : 0));
    FUZZ_CHECK(reply.shownLine() == expected.shownLine);
    if (expected.status == Status::Complete)
        FUZZ_CHECK(reply.code() >= 0 && reply.code() <= 999);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> lines = input.split('\n');

    SmtpReply reply;
    ExpectedReply expected;
    for (const QByteArray& line : lines) {
        const Status status = reply.addLine(line);
        expected.add(line);
        FUZZ_CHECK(status == reply.status());
        checkSame(reply, expected);
        if (status == Status::Incomplete)
            continue;
        // A finished reply takes no more lines; the next line starts the
        // next reply.
        (void)reply.addLine(line);
        (void)reply.addLine("250 ok");
        checkSame(reply, expected);
        reply = SmtpReply();
        expected = ExpectedReply();
    }
    return 0;
}
