#include "TextFile.h"

#include "FileErrors.h"
#include "UserError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillery {

std::FILE* openFile(const QString& path, const char* mode)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return nullptr;
    }
    if (QFileInfo(path).isDir()) {
        errno = EISDIR;
        return nullptr;
    }
    errno = 0;
#ifdef _WIN32
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                   reinterpret_cast<const wchar_t*>(QString::fromLatin1(mode).utf16()));
#else
    return std::fopen(QFile::encodeName(path).constData(), mode);
#endif
}

namespace {

int errnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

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
        throwFileError(errnoOr(EIO), path);
    if (!lockFile(m_file, lock))
        fail(errnoOr(EWOULDBLOCK));
    if (emptyAfterLock && !truncateFile(m_file))
        fail(errnoOr(EIO));
    if (mode == Mode::Append && std::fseek(m_file, 0, SEEK_END) != 0)
        fail(errnoOr(EIO));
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
    if (bytes.isEmpty())
        return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), m_file) != size_t(bytes.size()))
        fail(errnoOr(EIO));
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
    errno = 0;
    std::FILE* file = m_file;
    m_file = nullptr;
    const bool flushed = std::fflush(file) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!flushed)
        throwFileError(flushError != 0 ? flushError : EIO, m_path);
    if (!closed)
        throwFileError(errnoOr(EIO), m_path);
}

TextFileReader::TextFileReader(const QString& path, FileLock lock)
    : m_path(path)
{
    m_file = openFile(path, "rb");
    if (m_file == nullptr)
        throwFileError(errnoOr(EIO), path);
    if (!lockFile(m_file, lock)) {
        const int error = errnoOr(EWOULDBLOCK);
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
                throwFileError(errnoOr(EIO), m_path);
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
    QByteArray bytes;
    if (m_file == nullptr)
        return bytes;
    char buffer[65536];
    errno = 0;
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
        bytes.append(buffer, qsizetype(n));
    if (std::ferror(m_file))
        throwFileError(errnoOr(EIO), m_path);
    return bytes;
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
                             .arg(QDir::toNativeSeparators(fullPath),
                                  systemErrorDescription(errorNumber)));
    };
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr)
        throw cannotOpen(errnoOr(EIO));
    if (!lockFile(file, lock)) {
        const int error = errnoOr(EWOULDBLOCK);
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
    const int readError = errnoOr(EIO);
    std::fclose(file);
    if (failed)
        throw cannotOpen(readError);
    return bytes;
}

} // namespace quillery
