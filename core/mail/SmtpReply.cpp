#include "SmtpReply.h"

namespace quillery {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

SmtpReply::Status SmtpReply::addLine(QByteArrayView line)
{
    if (m_status != Status::Incomplete)
        return m_status;

    ++m_lines;
    m_bytes += line.size() + 2;
    if (m_lines > MaxLines || m_bytes > MaxBytes) {
        // What the server meant to say, if anything, stands at the start.
        m_shownLine = m_firstLine.isNull() ? line.toByteArray() : m_firstLine;
        return m_status = Status::ProtocolError;
    }

    const bool wellFormed = line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) &&
                            isDigit(line[2]) &&
                            (line.size() == 3 || line[3] == ' ' || line[3] == '-');
    if (!wellFormed) {
        m_shownLine = line.toByteArray();
        return m_status = Status::ProtocolError;
    }
    const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (m_firstLine.isNull()) {
        m_code = code;
        m_firstLine = line.toByteArray();
    } else if (code != m_code) {
        // The first line is where a server states its verdict; a refusal
        // there must not be hidden by a later line that seems to accept.
        m_shownLine = m_firstLine;
        return m_status = Status::ProtocolError;
    }
    if (line.size() > 3 && line[3] == '-')
        return m_status;
    m_shownLine = line.toByteArray();
    return m_status = Status::Complete;
}

} // namespace quillery
