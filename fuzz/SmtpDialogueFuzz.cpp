// The mail step's whole SMTP dialogue, against a scripted server of our own
// on 127.0.0.1: whatever the message and whatever the server answers, every
// line the client sends ends in CR LF and holds no other CR or LF, no line
// is longer than 998 octets before its CR LF, the commands are those of the
// dialogue in their order, a reply other than the one required (a refusal,
// a wrong code, a malformed or mixed reply) or the server's closing is
// followed by nothing but QUIT, the client's error then names the reply's
// line, the message data, dot-unstuffed, is the header lines and the body
// lines that the message makes (quoted-printable where a line is too long,
// decoding to the same lines), and the client reports success exactly when
// the server said 250 to the final ".".
//
// Input: records separated by LF, each led by a tag byte:
//   F<sender>  T<recipient>  S<subject>  B<body line>   (the message; the
//              sender, recipients and subject in UTF-8, the sender and each
//              recipient cut to MaxAddressValue octets, a body line as bytes)
//   N<text>    appends LF and <text> to the last value or reply line given
//   W<n>:<unit> appends <unit> ("x" when empty) repeated to <n> more bytes
//              (at most MaxRepeat) to the last value or reply line, for long
//              lines
//   R<line>    a new reply of the server, with its first line
//   M<line>    one more line of that reply
//   C          the server closes the connection instead of replying
// The first reply is the greeting; each later one answers the next line the
// client sends (message data up to the final "." counts as one). Reply
// lines go out ended by LF, so a record that ends in CR gives a CR LF. A
// reply's lines are made one reply, as the client reads them: a line before
// the last that would end the reply continues it instead, and a last line
// that would continue it ends it; an LF given inside a reply line is
// dropped. With no reply left the server closes.
// The client sends with security none, so it greets with HELO and an
// extension list in the answer (8BITMIME) announces nothing.

#include "Clock.h"
#include "FuzzSupport.h"
#include "MailBody.h"
#include "MailMessage.h"
#include "SmtpClient.h"
#include "SmtpSettings.h"
#include "UserError.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QHostInfo>
#include <QString>
#include <QTimeZone>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

using namespace quillery;
using namespace quillery::fuzz;
using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Bounds that keep one input to a few milliseconds under the sanitizers.
constexpr qsizetype MaxRecipients = 16;
constexpr qsizetype MaxBodyLines = 300;
constexpr qsizetype MaxValue = 8'000;
constexpr qsizetype MaxRepeat = 3'000;
constexpr std::size_t MaxReplies = 40;
constexpr qsizetype MaxReplyLines = 50;
constexpr qsizetype MaxReplyLine = 2'000;

// The client sends an address as it stands, however long: one of more than
// this many octets makes its MAIL FROM or RCPT TO line longer than a line
// may be. The sender and each recipient are cut to it (in UTF-8), so that
// the runs look past that.
constexpr qsizetype MaxAddressValue = 986;

// The client's limits. The server answers every line at once, so they are
// reached only when the client waits for something it should not.
constexpr std::chrono::milliseconds ClientLimit = 400ms;
// The server never outlives this, whatever the client does; each of its
// waits takes at most a slice of it.
constexpr std::chrono::milliseconds PeerLifetime = 2'000ms;
constexpr int PeerSliceMs = 100;

// The longest line of a message and of quoted-printable text.
constexpr qsizetype LongestLine = 998;
constexpr qsizetype LongestEncodedLine = 76;

// What the client shows of a reply line.
constexpr qsizetype ShownLineLength = 512;

// --- The server's script -----------------------------------------------------

struct Move {
    bool close = false;
    QByteArrayList lines; // as sent, without the LF that ends each
};

// A line as the client reads it: without its LF and one CR before that.
QByteArray readLineOf(const QByteArray& sent)
{
    return sent.endsWith('\r') ? sent.chopped(1) : sent;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool hasCode(const QByteArray& line)
{
    return line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]);
}

bool endsReply(const QByteArray& line)
{
    return hasCode(line) && (line.size() == 3 || line[3] == ' ');
}

bool continuesReply(const QByteArray& line)
{
    return hasCode(line) && line.size() > 3 && line[3] == '-';
}

// Makes the lines of `move` exactly one reply (see the input's description).
void makeOneReply(Move& move)
{
    for (qsizetype i = 0; i < move.lines.size(); ++i) {
        QByteArray& sent = move.lines[i];
        // An LF would end the line early (N on a reply line).
        sent.replace('\n', "");
        sent.truncate(MaxReplyLine);
        const bool cr = sent.endsWith('\r');
        QByteArray line = readLineOf(sent);
        const bool last = i + 1 == move.lines.size();
        if (!last && endsReply(line)) {
            if (line.size() == 3)
                line += '-';
            else
                line[3] = '-';
        } else if (last && continuesReply(line)) {
            line[3] = ' ';
        }
        sent = cr ? line + '\r' : line;
    }
}

// What the client makes of one move, by the reply rules.
struct Verdict {
    bool closed = false;
    int code = 0;         // the code of a complete reply; 0 for a protocol error
    QByteArray shownLine; // the line the client's error names
};

Verdict verdictOf(const Move& move)
{
    Verdict verdict;
    if (move.close) {
        verdict.closed = true;
        return verdict;
    }
    QByteArray first;
    int code = -1;
    for (const QByteArray& sent : move.lines) {
        const QByteArray line = readLineOf(sent);
        if (!endsReply(line) && !continuesReply(line)) {
            verdict.shownLine = line;
            return verdict;
        }
        const int lineCode = line.first(3).toInt();
        if (code < 0) {
            code = lineCode;
            first = line;
        } else if (lineCode != code) {
            verdict.shownLine = first;
            return verdict;
        }
        if (endsReply(line)) {
            verdict.code = code;
            verdict.shownLine = line;
            return verdict;
        }
    }
    FUZZ_FAIL("a reply that makeOneReply left unended");
}

// --- The input -----------------------------------------------------------------

struct Input {
    QByteArray from;
    QByteArrayList recipients;
    QByteArray subject;
    QByteArrayList body;
    std::vector<Move> moves;
};

Input parseInput(const QByteArray& bytes)
{
    Input input;
    QByteArray* last = nullptr;
    const auto extend = [&](QByteArrayView more) {
        if (last != nullptr)
            last->append(more.first(std::min(more.size(), MaxValue - last->size())));
    };
    for (const QByteArray& record : bytes.split('\n')) {
        if (record.isEmpty())
            continue;
        const QByteArray rest = record.mid(1).left(MaxValue);
        switch (record[0]) {
        case 'F':
            input.from = rest;
            last = &input.from;
            break;
        case 'T':
            if (input.recipients.size() < MaxRecipients) {
                input.recipients.append(rest);
                last = &input.recipients.last();
            }
            break;
        case 'S':
            input.subject = rest;
            last = &input.subject;
            break;
        case 'B':
            if (input.body.size() < MaxBodyLines) {
                input.body.append(rest);
                last = &input.body.last();
            }
            break;
        case 'N':
            extend(QByteArray("\n") + rest);
            break;
        case 'W': {
            const qsizetype colon = rest.indexOf(':');
            const qsizetype count = std::min(
                colon < 0 ? rest.toLongLong() : rest.left(colon).toLongLong(), qint64(MaxRepeat));
            QByteArray unit = colon < 0 ? QByteArray() : rest.mid(colon + 1);
            if (unit.isEmpty())
                unit = "x";
            if (count > 0)
                extend(unit.repeated(count / unit.size() + 1).left(count));
            break;
        }
        case 'R':
            if (input.moves.size() < MaxReplies) {
                input.moves.push_back({false, {rest}});
                last = &input.moves.back().lines.last();
            }
            break;
        case 'M':
            if (!input.moves.empty() && !input.moves.back().close &&
                input.moves.back().lines.size() < MaxReplyLines) {
                input.moves.back().lines.append(rest);
                last = &input.moves.back().lines.last();
            }
            break;
        case 'C':
            if (input.moves.size() < MaxReplies) {
                input.moves.push_back({true, {}});
                last = nullptr;
            }
            break;
        default:
            break;
        }
    }
    for (Move& move : input.moves) {
        if (!move.close)
            makeOneReply(move);
    }
    return input;
}

// `value` in UTF-8 cut to at most MaxAddressValue octets, whole characters
// only.
QString addressValue(const QByteArray& value)
{
    const QString text = QString::fromUtf8(value);
    qsizetype octets = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype size = c < 0x80 ? 1 : c < 0x800 ? 2 : pair ? 4 : 3;
        if (octets + size > MaxAddressValue)
            return text.first(i);
        octets += size;
        if (pair)
            ++i;
    }
    return text;
}

// --- The server ------------------------------------------------------------------

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

// One line the client sent, with its line end, and what the server did.
struct ClientLine {
    QByteArray text;
    bool data = false; // a line of message data, before the final "."
    int move = -1;     // the move that answered it; -1 for none
};

struct PeerRecord {
    bool connected = false;
    bool timedOut = false;
    QByteArray received; // everything the client sent
    std::vector<ClientLine> lines;
    QByteArray unended; // what came after the last LF
};

// The listening socket, made once: a connection per input comes to it.
struct Listener {
    FileDescriptor fd;
    quint16 port = 0;
};

const Listener& listener()
{
    static const Listener* const made = [] {
        auto* l = new Listener{
            FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)), 0};
        if (l->fd.get() < 0)
            FUZZ_FAIL("no socket for the server");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        if (::bind(l->fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(l->fd.get(), 4) != 0 ||
            ::getsockname(l->fd.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            FUZZ_FAIL("the server cannot listen on 127.0.0.1");
        l->port = ntohs(address.sin_port);
        return l;
    }();
    return *made;
}

// Plays `moves` to one client on a thread of its own, until the client
// closes, `done` (an eventfd) says the client has returned and no
// connection waits, or the lifetime ends.
void playPeer(const std::vector<Move>& moves, int done, PeerRecord& record)
{
    const SteadyClock::time_point stop = SteadyClock::now() + PeerLifetime;
    const auto sliceMs = [&] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(stop - SteadyClock::now());
        return int(std::clamp<qint64>(left.count(), 0, PeerSliceMs));
    };

    const auto accepted = [&]() -> int {
        for (;;) {
            pollfd fds[2] = {{listener().fd.get(), POLLIN, 0}, {done, POLLIN, 0}};
            ::poll(fds, 2, sliceMs());
            const int fd = ::accept4(listener().fd.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                return fd;
            // The client connects before send() returns: once it has, a
            // connection that is not queued never came.
            if (fds[1].revents & POLLIN)
                return -1;
            if (SteadyClock::now() >= stop) {
                record.timedOut = true;
                return -1;
            }
        }
    };
    const FileDescriptor connection(accepted());
    if (connection.get() < 0)
        return;
    record.connected = true;
    const int fd = connection.get();

    bool closed = false;
    const auto play = [&](std::size_t index) {
        if (closed)
            return;
        if (index >= moves.size() || moves[index].close) {
            // Our half only: whatever the client still sends is read.
            ::shutdown(fd, SHUT_WR);
            closed = true;
            return;
        }
        const QByteArray bytes = moves[index].lines.join('\n') + '\n';
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n =
                ::send(fd, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            at += n;
        }
        // The next data to come is acknowledged as it arrives, not with
        // the next answer: a client that waits for its data to be taken
        // looks again only now and then.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    };

    std::size_t next = 0;
    bool inData = false;
    play(next++);
    // What came since the last complete line starts at `from`.
    QByteArray pending;
    qsizetype from = 0;
    bool clientDone = false;
    for (;;) {
        qsizetype end;
        while ((end = pending.indexOf('\n', from)) >= 0) {
            ClientLine line{pending.sliced(from, end + 1 - from), inData, -1};
            from = end + 1;
            if (inData && line.text == ".\r\n") {
                inData = false;
                line.data = false;
            }
            if (!line.data && !closed) {
                line.move = int(next);
                const bool dataAsked = line.text == "DATA\r\n" && next < moves.size() &&
                                       verdictOf(moves[next]).code == 354;
                play(next++);
                inData = dataAsked && !closed;
            }
            record.lines.push_back(std::move(line));
        }
        if (SteadyClock::now() >= stop) {
            record.timedOut = true;
            break;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {done, POLLIN, 0}};
        ::poll(fds, clientDone ? 1 : 2, sliceMs());
        if (fds[1].revents & POLLIN)
            clientDone = true;
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[16 * 1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        record.received.append(buffer, qsizetype(n));
        pending.remove(0, from);
        from = 0;
        pending.append(buffer, qsizetype(n));
    }
    record.unended = pending.sliced(from);
}

// --- The dialogue the client should hold -------------------------------------------------

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_smtp_dialogue";
    static char* argv[] = {name, nullptr};
    // Never taken down: Qt's globals are gone by the time exit handlers run.
    static QCoreApplication* const app = new QCoreApplication(argc, argv);
    return *app;
}

const QDateTime& sentAt()
{
    static const QDateTime time(QDate(2002, 3, 12), QTime(8, 15, 2), QTimeZone(3600));
    return time;
}

const QString& serverHost()
{
    static const QString host = QStringLiteral("127.0.0.1");
    return host;
}

const QByteArray& ourHeloName()
{
    static const QByteArray name =
        heloName(QHostInfo::localHostName(), QHostAddress(QHostAddress::LocalHost)).toLocal8Bit();
    return name;
}

// The pieces of a body line between its line ends (CR LF, LF, a lone CR);
// a line end at the very end starts no piece, an empty line is one piece.
QByteArrayList piecesOf(const QByteArray& line)
{
    QByteArrayList pieces;
    QByteArray piece;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c != '\r' && c != '\n') {
            piece += c;
            continue;
        }
        if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n')
            ++i;
        pieces.append(piece);
        piece.clear();
        if (i + 1 == line.size())
            return pieces;
    }
    pieces.append(piece);
    return pieces;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Quoted-printable text decoded (RFC 2045, 6.7): soft line breaks go, "=XY"
// becomes its byte. Anything else after "=" is not what we send.
QByteArray decodedQuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        if (text.mid(i + 1, 2) == "\r\n") {
            i += 2;
            continue;
        }
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        FUZZ_CHECK(high >= 0 && low >= 0);
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

// Every octet of the client's lines: CR only before LF, LF only after CR,
// nothing after the last line end, no line over the limit.
void checkLineEnds(const PeerRecord& record)
{
    const QByteArray& bytes = record.received;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r')
            FUZZ_CHECK(i + 1 < bytes.size() && bytes[i + 1] == '\n');
        if (bytes[i] == '\n') {
            FUZZ_CHECK(i > 0 && bytes[i - 1] == '\r');
            if (i - 1 - lineStart > LongestLine)
                std::fprintf(stderr, "a line of %lld octets: %s...\n", qlonglong(i - 1 - lineStart),
                             bytes.mid(lineStart, 40).toHex(' ').constData());
            FUZZ_CHECK(i - 1 - lineStart <= LongestLine);
            lineStart = i + 1;
        }
    }
    FUZZ_CHECK(lineStart == bytes.size());
    FUZZ_CHECK(record.unended.isEmpty());
}

// The message data as the client meant it: the header lines that the
// message makes, an empty line, and the body lines, each piece of them as
// it stands, or as quoted-printable when a line is too long for a message.
void checkMessageData(const MailMessage& message, const std::vector<ClientLine>& lines)
{
    QByteArray data;
    for (const ClientLine& line : lines) {
        if (!line.data)
            continue;
        QByteArray text = line.text.chopped(2);
        if (text.startsWith('.'))
            text.remove(0, 1);
        data += text + "\r\n";
    }
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    FUZZ_CHECK(headerEnd >= 0);
    const QByteArray headers = data.left(headerEnd + 2);
    const QByteArray body = data.mid(headerEnd + 4);

    // A new Message-ID for each send: random, on the sender's domain.
    const qsizetype idAt = headers.indexOf("\r\nMessage-ID: ");
    FUZZ_CHECK(idAt >= 0);
    const qsizetype idStart = idAt + 14;
    const QByteArray messageId = headers.mid(idStart, headers.indexOf("\r\n", idStart) - idStart);
    const QByteArray fresh = newMessageId(message.from, serverHost());
    FUZZ_CHECK(messageId.size() == fresh.size() && messageId.startsWith('<'));
    for (const char c : messageId.mid(1, 32))
        FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    FUZZ_CHECK(messageId.mid(33) == fresh.mid(33));

    FUZZ_CHECK(headers == headerLines(message, sentAt(), messageId, mailBodyForm(message.body)));

    bool nonAscii = false;
    bool tooLong = false;
    QByteArray plain;
    for (const QByteArray& line : message.body) {
        for (const QByteArray& piece : piecesOf(line)) {
            for (const char c : piece)
                nonAscii = nonAscii || static_cast<unsigned char>(c) > 127;
            tooLong = tooLong || piece.size() + (piece.startsWith('.') ? 1 : 0) > LongestLine;
            plain += piece + "\r\n";
        }
    }
    FUZZ_CHECK(headers.contains("\r\nContent-Transfer-Encoding: quoted-printable\r\n") == tooLong);
    FUZZ_CHECK(headers.contains("\r\nContent-Transfer-Encoding: 8bit\r\n") ==
               (nonAscii && !tooLong));
    if (!tooLong) {
        FUZZ_CHECK(body == plain);
        return;
    }
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        FUZZ_CHECK(c < 128);
        if (c == '\n') {
            FUZZ_CHECK(i - 1 - lineStart <= LongestEncodedLine);
            lineStart = i + 1;
        }
    }
    FUZZ_CHECK(decodedQuotedPrintable(body) == plain);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)application();
    (void)listener();
    (void)ourHeloName();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Input input =
        parseInput(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    MailMessage message;
    message.from = addressValue(input.from);
    for (const QByteArray& recipient : input.recipients)
        message.recipients.append(addressValue(recipient));
    message.subject = QString::fromUtf8(input.subject);
    message.body = input.body;

    std::optional<QString> refusedBeforeTraffic;
    try {
        checkSendable(message);
    } catch (const UserError& error) {
        refusedBeforeTraffic = error.message();
    }

    SmtpSettings settings;
    settings.host = serverHost();
    settings.port = listener().port;
    settings.security = SmtpSecurity::None;
    settings.limits = {.connect = ClientLimit, .reply = ClientLimit};

    PeerRecord record;
    std::optional<QString> error;
    {
        const FileDescriptor done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        FUZZ_CHECK(done.get() >= 0);
        // The client's send blocks the thread it runs on until the dialogue
        // ends, so the server that answers it needs a thread of its own.
        std::thread peer(playPeer, std::cref(input.moves), done.get(), std::ref(record));
        {
            const ScopedClock clock(sentAt());
            SmtpClient client(settings);
            try {
                client.send(message);
            } catch (const UserError& e) {
                error = e.message();
            }
        }
        const std::uint64_t one = 1;
        FUZZ_CHECK(::write(done.get(), &one, sizeof one) == sizeof one);
        peer.join();
    }
    FUZZ_CHECK(!record.timedOut);
    // One connection for one send.
    FUZZ_CHECK(::accept4(listener().fd.get(), nullptr, nullptr, SOCK_CLOEXEC) < 0);

    if (refusedBeforeTraffic) {
        FUZZ_CHECK(!record.connected);
        FUZZ_CHECK(error == refusedBeforeTraffic);
        return 0;
    }
    FUZZ_CHECK(record.connected);
    checkLineEnds(record);

    // The dialogue: each command with the reply it requires; the greeting
    // has no command, the final "." stands for the message data.
    struct Step {
        QByteArray command;
        int required;
    };
    std::vector<Step> steps = {
        {{}, 220},
        {"HELO " + ourHeloName(), 250},
        {"RSET", 250},
        {"MAIL FROM:<" + mailAddressOf(message.from).toLocal8Bit() + '>', 250}};
    for (const QString& recipient : message.recipients)
        steps.push_back({"RCPT TO:<" + mailAddressOf(recipient).toLocal8Bit() + '>', 250});
    steps.push_back({"DATA", 354});
    steps.push_back({".", 250});

    std::vector<const ClientLine*> commands;
    for (const ClientLine& line : record.lines) {
        if (!line.data)
            commands.push_back(&line);
    }
    std::size_t sent = 0;
    bool accepted = false;
    bool dataSent = false;
    std::optional<Verdict> refusal;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (k > 0) {
            FUZZ_CHECK(sent < commands.size());
            FUZZ_CHECK(commands[sent]->text == steps[k].command + "\r\n");
            FUZZ_CHECK(commands[sent]->move == int(k));
            ++sent;
            dataSent = k + 1 == steps.size();
        }
        const Verdict verdict =
            k < input.moves.size() ? verdictOf(input.moves[k]) : Verdict{true, 0, {}};
        if (verdict.closed || verdict.code != steps[k].required) {
            refusal = verdict;
            break;
        }
        accepted = k + 1 == steps.size();
    }
    // Once the dialogue is over, by the server's verdict or by its taking
    // the message, the client says QUIT at most, and nothing else.
    FUZZ_CHECK(commands.size() - sent <= 1);
    if (commands.size() > sent)
        FUZZ_CHECK(commands[sent]->text == "QUIT\r\n");
    if (dataSent)
        checkMessageData(message, record.lines);
    else
        FUZZ_CHECK(std::none_of(record.lines.begin(), record.lines.end(),
                                [](const ClientLine& line) { return line.data; }));

    if (accepted) {
        if (error)
            std::fprintf(stderr, "the client failed after the message was taken: %s\n",
                         qPrintable(*error));
        FUZZ_CHECK(!error);
        // QUIT goes out even though its answer is not awaited.
        FUZZ_CHECK(commands.size() == sent + 1);
        return 0;
    }
    FUZZ_CHECK(error.has_value());
    if (!refusal->closed) {
        const QString shown =
            refusal->shownLine.isEmpty()
                ? QStringLiteral("The mail server sent an empty reply")
                : QString::fromLocal8Bit(refusal->shownLine.left(ShownLineLength));
        if (*error != shown)
            std::fprintf(stderr, "the client's error: %s\n", qPrintable(*error));
        FUZZ_CHECK(*error == shown);
    }
    return 0;
}
