#include "TextFile.h"

#include "CheckedFile.h"
#include "FileErrors.h"
#include "FileNames.h"
#include "UserError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillery {

std::FILE* openFile(const QString& path, const char* mode)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return nullptr;
    }
#ifdef _WIN32
    if (QFileInfo(path).isDir()) {
        errno = EISDIR;
        return nullptr;
    }
    errno = 0;
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                   reinterpret_cast<const wchar_t*>(QString::fromLatin1(mode).utf16()));
#else
    const QByteArray name = encodeFileName(path);
    struct stat entry;
    if (::stat(name.constData(), &entry) == 0) {
        if (S_ISDIR(entry.st_mode)) {
            errno = EISDIR;
            return nullptr;
        }
        // A pipe or a socket can be named like a minutes file. Opening a pipe
        // waits until a program opens its other end, which may never happen,
        // and what is written into one is gone; neither holds minutes. What
        // the system itself answers for a socket, or a pipe nobody reads.
        if (S_ISFIFO(entry.st_mode) || S_ISSOCK(entry.st_mode)) {
            errno = ENXIO;
            return nullptr;
        }
    }
    errno = 0;
    return std::fopen(name.constData(), mode);
#endif
}

bool isRegularFile(const QString& path)
{
#ifdef _WIN32
    return QFileInfo(path).isFile();
#else
    struct stat entry;
    return !path.isEmpty() && ::stat(encodeFileName(path).constData(), &entry) == 0 &&
           S_ISREG(entry.st_mode);
#endif
}

int lastErrorOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

namespace {

// "r+b" then moving to the end appends without creating the file. A locked
// file to be emptied is emptied only once the lock is held, so that a file
// another program holds keeps its content.
const char* writerMode(TextFileWriter::Mode mode, FileLock lock)
{
    if (mode == TextFileWriter::Mode::Append)
        return "r+b";
    return lock != FileLock::None ? "ab" : "wb";
}

} // namespace

TextFileWriter::TextFileWriter(const QString& path, Mode mode, FileLock lock)
    : m_file(path, writerMode(mode, lock), lock)
{
    if (mode == Mode::Create && lock != FileLock::None)
        m_file.truncate(0);
    if (mode == Mode::Append)
        m_file.seekToEnd();
}

TextFileWriter::~TextFileWriter() = default;

void TextFileWriter::write(QByteArrayView bytes)
{
    m_file.write(bytes);
}

void TextFileWriter::writeLine(QByteArrayView bytes)
{
    write(bytes);
    write("\r\n");
}

void TextFileWriter::close()
{
    m_file.close();
}

TextFileReader::TextFileReader(const QString& path, FileLock lock)
    : m_file(path, "rb", lock)
{
}

TextFileReader::~TextFileReader() = default;

std::optional<QByteArray> TextFileReader::readLine()
{
    std::FILE* const file = m_file.stream();
    if (file == nullptr)
        return std::nullopt;
    QByteArray line;
    errno = 0;
    for (;;) {
        const int c = std::getc(file);
        if (c == EOF) {
            if (std::ferror(file))
                m_file.fail(lastErrorOr(EIO));
            if (line.isEmpty())
                return std::nullopt;
            return line;
        }
        if (c == '\n')
            return line;
        if (c == '\r') {
            const int next = std::getc(file);
            if (next != '\n' && next != EOF)
                std::ungetc(next, file);
            return line;
        }
        line.append(char(c));
    }
}

QByteArray TextFileReader::readAll()
{
    if (!m_file.isOpen())
        return {};
    return m_file.readRest();
}

void TextFileReader::close()
{
    m_file.discard();
}

QByteArray readWholeFile(const QString& path, FileLock lock)
{
    const QString fullPath = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    auto cannotOpen = [&](int errorNumber) {
        return UserError(QStringLiteral("Cannot open file \"%1\". %2")
                             .arg(QDir::toNativeSeparators(displayFileName(fullPath)),
                                  systemErrorDescription(errorNumber)));
    };
    try {
        CheckedFile file(path, "rb", lock);
        return file.readRest();
    } catch (const FileError& error) {
        throw cannotOpen(error.errorNumber());
    }
}

} // namespace quillery
