#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quillery {

// The one error type of the programs. It carries the message that the user
// sees; the application's error handler shows it in a message box.
class UserError : public std::exception {
public:
    explicit UserError(QString message);

    [[nodiscard]] const QString& message() const noexcept { return m_message; }
    [[nodiscard]] const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace quillery
