#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace quillery::test {

// A private CUPS scheduler with a configuration of our own in `folder`,
// listening only on a socket there, and this thread's libcups pointed at it
// (Qt's print plugin asks through the same libcups): the printers that the
// program sees are the queues added here. It runs from construction to
// destruction; nothing of the system's printing setup is used or changed.
class LocalCups {
public:
    explicit LocalCups(const QString& folder);
    ~LocalCups();

    LocalCups(const LocalCups&) = delete;
    LocalCups& operator=(const LocalCups&) = delete;

    // False, with the reason in error(), when CUPS is missing or would not
    // start; tests skip then.
    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] const QString& error() const { return m_error; }

    // Adds a queue `name` that holds the jobs it takes (it is stopped, so
    // nothing is sent on) and accepts jobs. False, with the reason in
    // error(), on failure.
    [[nodiscard]] bool addQueue(const QString& name);
    // Lets queue `name` accept or refuse new jobs.
    [[nodiscard]] bool setAccepting(const QString& name, bool accepting);

    // The document files of the jobs the scheduler holds, oldest first.
    [[nodiscard]] QStringList jobDocuments() const;

private:
    bool start();
    void stop();
    bool run(const QString& tool, const QStringList& arguments);

    QString m_folder;
    QString m_socket;
    QString m_error;
    bool m_running = false;
    QByteArray m_previousServer;
    QProcess m_cupsd;
};

} // namespace quillery::test
