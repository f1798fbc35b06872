#include "TextFile.h"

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

QByteArray readRest(std::FILE* file, const QString& path)
{
    QByteArray bytes;
    char buffer[65536];
    errno = 0;
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, qsizetype(n));
    if (std::ferror(file))
        throwFileError(lastErrorOr(EIO), path);
    return bytes;
}

int lastErrorOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

int writeAll(std::FILE* file, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), file) != size_t(bytes.size()))
        return lastErrorOr(EIO);
    return 0;
}

int flushAndClose(std::FILE* file)
{
    errno = 0;
    const int flushError = std::fflush(file) == 0 ? 0 : lastErrorOr(EIO);
    errno = 0;
    const int closeError = std::fclose(file) == 0 ? 0 : lastErrorOr(EIO);
    return flushError != 0 ? flushError : closeError;
}

namespace {

bool truncateFile(std::FILE* file)
{
#ifdef _WIN32
    return _chsize_s(_fileno(file), 0) == 0;
#else
    return ::ftruncate(fileno(file), 0) == 0;
#endif
}

} // namespace

TextFileWriter::TextFileWriter(const QString& path, Mode mode, FileLock lock)
    : m_path(path)
{
    // "r+b" then seeking to the end appends without creating the file. A
    // locked file to be emptied is emptied only once the lock is held, so
    // that a file another program holds keeps its content.
    const bool emptyAfterLock = mode == Mode::Create && lock != FileLock::None;
    m_file = openFile(path, mode == Mode::Append ? "r+b" : emptyAfterLock ? "ab" : "wb");
    if (m_file == nullptr)
        throwFileError(lastErrorOr(EIO), path);
    if (!lockFile(m_file, lock))
        fail(lastErrorOr(EWOULDBLOCK));
    if (emptyAfterLock && !truncateFile(m_file))
        fail(lastErrorOr(EIO));
    if (mode == Mode::Append && std::fseek(m_file, 0, SEEK_END) != 0)
        fail(lastErrorOr(EIO));
}

TextFileWriter::~TextFileWriter()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void TextFileWriter::fail(int errorNumber)
{
    std::fclose(m_file);
    m_file = nullptr;
    throwFileError(errorNumber, m_path);
}

void TextFileWriter::write(QByteArrayView bytes)
{
    if (const int error = writeAll(m_file, bytes))
        fail(error);
}

void TextFileWriter::writeLine(QByteArrayView bytes)
{
    write(bytes);
    write("\r\n");
}

void TextFileWriter::close()
{
    if (m_file == nullptr)
        return;
    if (const int error = flushAndClose(std::exchange(m_file, nullptr)))
        throwFileError(error, m_path);
}

TextFileReader::TextFileReader(const QString& path, FileLock lock)
    : m_path(path)
{
    m_file = openFile(path, "rb");
    if (m_file == nullptr)
        throwFileError(lastErrorOr(EIO), path);
    if (!lockFile(m_file, lock)) {
        const int error = lastErrorOr(EWOULDBLOCK);
        close();
        throwFileError(error, path);
    }
}

TextFileReader::~TextFileReader()
{
    close();
}

std::optional<QByteArray> TextFileReader::readLine()
{
    if (m_file == nullptr)
        return std::nullopt;
    QByteArray line;
    errno = 0;
    for (;;) {
        const int c = std::getc(m_file);
        if (c == EOF) {
            if (std::ferror(m_file))
                throwFileError(lastErrorOr(EIO), m_path);
            if (line.isEmpty())
                return std::nullopt;
            return line;
        }
        if (c == '\n')
            return line;
        if (c == '\r') {
            const int next = std::getc(m_file);
            if (next != '\n' && next != EOF)
                std::ungetc(next, m_file);
            return line;
        }
        line.append(char(c));
    }
}

QByteArray TextFileReader::readAll()
{
    if (m_file == nullptr)
        return {};
    return readRest(m_file, m_path);
}

void TextFileReader::close()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

QByteArray readWholeFile(const QString& path, FileLock lock)
{
    const QString fullPath = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    auto cannotOpen = [&](int errorNumber) {
        return UserError(QStringLiteral("Cannot open file \"%1\". %2")
                             .arg(QDir::toNativeSeparators(displayFileName(fullPath)),
                                  systemErrorDescription(errorNumber)));
    };
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr)
        throw cannotOpen(lastErrorOr(EIO));
    if (!lockFile(file, lock)) {
        const int error = lastErrorOr(EWOULDBLOCK);
        std::fclose(file);
        throw cannotOpen(error);
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.append(buffer, qsizetype(n));
        if (n < sizeof buffer)
            break;
    }
    const bool failed = std::ferror(file) != 0;
    const int readError = lastErrorOr(EIO);
    std::fclose(file);
    if (failed)
        throw cannotOpen(readError);
    return bytes;
}

} // namespace quillery
