#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace quillery {

// One SMTP reply, read from its lines as they arrive; no socket, no waiting.
// Every line of a reply is three digits, then "-" and text for a line that
// more lines follow, or " " and text (or nothing) for the last line. All
// lines of one reply carry the same code. A line of any other shape, or a
// line whose code differs from the first line's, makes the reply a protocol
// error: the mail server cannot be trusted to have meant either code.
// A reply is bounded: more than MaxLines lines, or lines of more than
// MaxBytes in all (each counted with a line end of two bytes), make it a
// protocol error too, so that a server that never ends a reply cannot make
// us hold it.
//
// Feed it with addLine() until the status is no longer Incomplete. Lines
// given after that change nothing. Any bytes are accepted; nothing throws.
class SmtpReply {
public:
    enum class Status {
        Incomplete,    // more lines belong to this reply
        Complete,      // the last line has come; code() holds the reply's code
        ProtocolError, // a malformed line, lines with different codes, or too many
    };

    static constexpr qsizetype MaxLines = 1000;
    static constexpr qsizetype MaxBytes = qsizetype(64) * 1024;

    // Takes the next line of the reply, without its line end, and returns
    // the status after it.
    Status addLine(QByteArrayView line);

    [[nodiscard]] Status status() const { return m_status; }

    // The reply's code, the number its three digits form (250 for "250 ok"),
    // once Complete; 0 before that and for a protocol error.
    [[nodiscard]] int code() const { return m_status == Status::Complete ? m_code : 0; }

    // The line that tells the user what the server said: once Complete, the
    // last line; for lines with different codes, and for a reply beyond the
    // bounds, the first line; for a malformed line, that line (which may be
    // empty). Empty while Incomplete.
    [[nodiscard]] const QByteArray& shownLine() const { return m_shownLine; }

private:
    Status m_status = Status::Incomplete;
    int m_code = 0;
    qsizetype m_lines = 0;
    qsizetype m_bytes = 0;
    QByteArray m_firstLine;
    QByteArray m_shownLine;
};

} // namespace quillery
