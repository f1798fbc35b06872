#pragma once

#include "TestText.h"
#include "XSession.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <string>

namespace quillery::test {

using namespace std::chrono_literals;

// Bounds on every wait of the end-to-end tests.
inline constexpr std::chrono::milliseconds ServerStartTimeout = 10s;
inline constexpr std::chrono::milliseconds ProgramStartTimeout = 10s;
inline constexpr std::chrono::milliseconds WindowTimeout = 20s;
inline constexpr std::chrono::milliseconds ExitTimeout = 20s;
inline constexpr std::chrono::milliseconds SearchPace = 50ms;

[[nodiscard]] inline int ms(std::chrono::milliseconds duration)
{
    return static_cast<int>(duration.count());
}

// A program started for a test; killed should the test end before it does,
// so that a failing test leaves nothing running.
class ChildProgram {
public:
    ChildProgram(const QString& path, const QString& folder,
                 const QProcessEnvironment& environment);
    ~ChildProgram();

    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    [[nodiscard]] QProcess& process() { return m_process; }

    // Everything the program wrote so far, for failure messages.
    [[nodiscard]] std::string output();

private:
    QProcess m_process;
    QByteArray m_output;
};

// The environment of a desktop session whose only screen is `session`.
[[nodiscard]] QProcessEnvironment environmentOn(const XSession& session);

} // namespace quillery::test
