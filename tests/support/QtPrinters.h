#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// Readable failure output for the Qt values that tests compare. Every test
// file of a binary that prints one of these includes this header, so that
// all of gtest's printers for them agree.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[';
    for (qsizetype i = 0; i < texts.size(); ++i)
        *out << (i > 0 ? ", \"" : "\"") << texts.at(i).toStdString() << '"';
    *out << ']';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const std::optional<QString>& text, std::ostream* out)
{
    if (text)
        PrintTo(*text, out);
    else
        *out << "nothing";
}
