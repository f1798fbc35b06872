#pragma once

#include <QApplication>
#include <QString>

namespace quillery {

struct ApplicationInfo {
    QString title;        // "Quillery Editor": task bar, message box captions
    QString version;      // file version
    QString organization; // the publisher
};

// The application object of both programs. It names the program and is the
// one place where an error thrown by an event handler is caught: the handler
// ends at the failing step, the error's message is shown by the error
// handler, and the program goes on running.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv, const ApplicationInfo& info);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The application title, which captions every message box.
[[nodiscard]] QString applicationTitle();

} // namespace quillery
