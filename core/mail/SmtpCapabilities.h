#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

namespace quillery {

// What a mail server offers, read from the lines of its reply to EHLO
// (RFC 5321): every line after the first names one extension by a keyword,
// perhaps followed by parameters ("250-STARTTLS", "250 AUTH PLAIN LOGIN").
// The first line greets and offers nothing. The mechanisms of the AUTH
// extension are its parameters (RFC 4954); the older form "AUTH=PLAIN LOGIN"
// counts too. Keywords and mechanisms match without regard to letter case.
// Any bytes are accepted; nothing throws.
class SmtpCapabilities {
public:
    SmtpCapabilities() = default;
    // `lines`: the reply's lines as read, without their line ends.
    explicit SmtpCapabilities(const QByteArrayList& lines);

    // True when an extension line names `keyword` ("STARTTLS").
    [[nodiscard]] bool offers(QByteArrayView keyword) const;
    // True when the AUTH extension lists `mechanism` ("PLAIN").
    [[nodiscard]] bool offersAuthentication(QByteArrayView mechanism) const;

private:
    QByteArrayList m_keywords;   // upper case
    QByteArrayList m_mechanisms; // upper case
};

} // namespace quillery
