#pragma once

#include <QApplication>
#include <QString>

namespace quillery {

struct ApplicationInfo {
    QString title;        // "Quillery Editor": task bar, message box captions
    QString version;      // file version, as set in the root CMakeLists.txt
    QString organization; // the publisher
};

// The application object of both programs. It names the program. Handlers
// run through runHandler (ErrorHandler.h), which shows their errors; notify()
// is the last line for an error that escapes elsewhere from an event: it is
// shown the same way and the program goes on running.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv, const ApplicationInfo& info);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The application title, which captions every message box.
[[nodiscard]] QString applicationTitle();

} // namespace quillery
