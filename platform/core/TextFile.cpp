/*
 * Serves a file's text from memory: the first read loads it whole, and later ones cut from that
 * copy at an offset that readLine() and readAll() share. The one-call read keeps no state and
 * rethrows a FileError as one message with the full path.
 */
#include "TextFile.h"

#include "FileErrors.h"
#include "FileNames.h"
#include "LineBreaks.h"
#include "UserError.h"

#include <QDir>
#include <QFileInfo>

namespace quillery {

TextFileReader::TextFileReader(const QString& path, FileLock lock)
    : m_file(path, "rb", lock)
{
}

TextFileReader::~TextFileReader() = default;

const QByteArray& TextFileReader::content()
{
    if (!m_content)
        m_content = m_file.isOpen() ? m_file.readRest() : QByteArray();
    return *m_content;
}

std::optional<QByteArray> TextFileReader::readLine()
{
    const QByteArray& text = content();
    // For "a" CR LF the first call moves m_at to 3, the size, so the second returns nothing.
    if (m_at == text.size())
        return std::nullopt;
    const LineBreak end = nextLineBreak(text, m_at);
    QByteArray line = text.sliced(m_at, end.at - m_at);
    m_at = end.next();
    return line;
}

QByteArray TextFileReader::readAll()
{
    const QByteArray& text = content();
    QByteArray rest = text.sliced(m_at);
    m_at = text.size();
    return rest;
}

void TextFileReader::close()
{
    m_file.discard();
    // Empty, not unset: a later read then finds no text instead of going back to m_file.
    m_content = QByteArray();
    m_at = 0;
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
        // Opening and reading share this try, so a failed read is also reported as "Cannot open
        // file".
        CheckedFile file(path, "rb", lock);
        return file.readRest();
    } catch (const FileError& error) {
        throw cannotOpen(error.errorNumber());
    }
}

} // namespace quillery
