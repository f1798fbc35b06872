#pragma once

#include <QString>

#include <ostream>

// Readable failure messages for Qt's strings. Every test file of a binary
// includes this, so that all of gtest's printers for QString agree.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
