#pragma once

#include "Application.h"

#include <memory>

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

} // namespace quillery::bench
