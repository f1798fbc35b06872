#include "ProgramIcon.h"

#include <QFile>

// The pictures lie in a static library: the program registers them itself,
// outside any namespace as Qt's macro requires.
static void registerProgramIcons()
{
    Q_INIT_RESOURCE(ProgramIcons);
}

namespace quillery {

QIcon programIcon(const QString& program)
{
    static const bool registered = (registerProgramIcons(), true);
    (void)registered;
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/icons/%1-%2.png").arg(program).arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

} // namespace quillery
