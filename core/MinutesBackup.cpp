/*
 * Hands the old bytes to one writer, then tries names in turn until a commit finds one free.
 */
#include "MinutesBackup.h"

#include "AtomicFileWriter.h"
#include "FileErrors.h"

#include <cerrno>

namespace quillery {

QString keepBackup(const QString& path, const QByteArray& previous)
{
    AtomicFileWriter backup(path + QStringLiteral(".bak"));
    backup.write(previous);
    for (int n = 1;; ++n) {
        try {
            backup.commitAsNew();
            return path + (n == 1 ? QStringLiteral(".bak") : QStringLiteral(".%1.bak").arg(n));
        } catch (const FileError& error) {
            // Only a taken name leads to another try; if ".99.bak" is taken too, its EEXIST
            // reaches the caller.
            if (error.errorNumber() != EEXIST || n == 99)
                throw;
            backup.retarget(path + QStringLiteral(".%1.bak").arg(n + 1));
        }
    }
}

} // namespace quillery
