#pragma once

#include "MailMessage.h"
#include "ScriptedSmtpPeer.h"

#include <QByteArray>
#include <QStringLiteral>

#include <vector>

namespace quillery::test {

// What the SMTP tests send and how their servers answer.

// One recipient, a subject and one body line.
inline MailMessage plainMessage()
{
    MailMessage message;
    message.from = QStringLiteral("keeper@harnock.example");
    message.recipients = {QStringLiteral("ann@a.example")};
    message.subject = QStringLiteral("Minutes Email");
    message.body = {"Line one"};
    return message;
}

inline const QByteArray Greeting = "220 peer.test ESMTP\r\n";

// A server that accepts everything, for `recipients` recipients.
inline std::vector<ScriptedSmtpPeer::Move> acceptingReplies(int recipients = 1)
{
    using Peer = ScriptedSmtpPeer;
    std::vector<Peer::Move> replies = {Peer::send("250 hello\r\n"), Peer::send("250 reset\r\n"),
                                       Peer::send("250 sender ok\r\n")};
    for (int i = 0; i < recipients; ++i)
        replies.push_back(Peer::send("250 recipient ok\r\n"));
    replies.push_back(Peer::send("354 go ahead\r\n"));
    replies.push_back(Peer::send("250 queued\r\n"));
    replies.push_back(Peer::send("221 bye\r\n"));
    return replies;
}

} // namespace quillery::test
