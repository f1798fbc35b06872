#pragma once

#include "Application.h"

#include <memory>

class QWidget;

namespace quillery::bench {

// The application object of a benchmark: the product's own, on the offscreen
// platform unless the caller chose another, seeing no command line.
class BenchApplication {
public:
    enum class Program { Editor, Viewer };

    BenchApplication(char* programName, Program program);

private:
    int m_argc = 1;
    char* m_argv[2];
    std::unique_ptr<Application> m_application;
};

// Shows `window` and lets Qt deliver what showing it sends, until the
// platform reports it exposed.
void showAndSettle(QWidget& window);

} // namespace quillery::bench
