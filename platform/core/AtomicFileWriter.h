#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdio>

namespace quillery {

// Writes a file that must never be seen half-written: the bytes go to a new
// temporary file in the same folder, which replaces the file at `path` only
// on commit(). Until then the old file stays as it was; a writer destroyed
// without commit() removes its temporary file. Failures throw UserError with
// the file error messages (fileErrorMessage).
class AtomicFileWriter {
public:
    // Creates the temporary file. A folder at `path` gives
    // "File access denied" at once.
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter();

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(QByteArrayView bytes);
    // Flushes the bytes to the disk and puts the new file in the place of the
    // old one, which keeps its permissions.
    void commit();

    // The temporary file's path, while there is one.
    [[nodiscard]] const QString& temporaryPath() const { return m_temporaryPath; }

private:
    [[noreturn]] void fail(int errorNumber);
    void discard();

    QString m_path;
    QString m_temporaryPath;
    std::FILE* m_file = nullptr;
};

} // namespace quillery
