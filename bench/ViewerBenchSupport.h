#pragma once

#include "BenchApplication.h"
#include "ProgramLocation.h"
#include "Unit2.h"
#include "unit1.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace quillery::bench {

// One meeting's minutes in the editor's layout; files of any size repeat it.
inline const QByteArray MinutesBlock =
    "Meeting Minutes for Harnock\r\n"
    "=====================================================\r\n"
    "\r\n"
    "Date: Tuesday, March 12, 2002\r\n"
    "Time: 8:15:02 AM\r\n"
    "\r\n"
    "Topics: Line 3 changeover\r\n"
    "\r\n"
    "- Maintenance-\r\n"
    "===============\r\n"
    "Press 2 down. The feeder jammed twice during the night shift and the "
    "guide rail was replaced; production watches the first parts.\r\n"
    "Parts due Friday.\r\n"
    "\r\n";

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A viewer started in a folder of its own, its main window shown and its
// comment window made, hidden.
struct Viewer {
    QTemporaryDir dir;
    ScopedProgramPath program{dir.filePath(QStringLiteral("quillview"))};
    std::unique_ptr<TForm1> form;
    // The main window's own.
    TForm2* comment = nullptr;

    Viewer()
    {
        form = std::make_unique<TForm1>();
        comment = form->Form2;
        showAndSettle(*form);
    }
};

} // namespace quillery::bench
