#include "PrinterTextOutput.h"

#include <algorithm>

namespace quillery {

namespace {

// The length of the characters of `text` before its last one; a character
// outside the Basic Multilingual Plane is one character in two halves.
qsizetype withoutLastCharacter(QStringView text)
{
    qsizetype n = text.size() - 1;
    if (n > 0 && text.at(n).isLowSurrogate() && text.at(n - 1).isHighSurrogate())
        --n;
    return n;
}

qsizetype firstCharacter(QStringView text)
{
    return text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
}

} // namespace

PrinterTextOutput::PrinterTextOutput(PrintDevice& device)
    : m_device(device)
{
    m_buffer.reserve(BufferSize + 1);
}

void PrinterTextOutput::write(QStringView text)
{
    while (!text.isEmpty()) {
        qsizetype n = std::min(BufferSize - m_buffer.size(), text.size());
        // The two halves of a character go into one filling of the buffer.
        if (n < text.size() && n > 0 && text.at(n - 1).isHighSurrogate())
            --n;
        if (n == 0) {
            flush();
            continue;
        }
        m_buffer.append(text.first(n));
        text = text.sliced(n);
        if (m_buffer.size() >= BufferSize)
            flush();
    }
}

void PrinterTextOutput::writeLine(QStringView text)
{
    write(text);
    write(u"\r\n");
    flush();
}

void PrinterTextOutput::flush()
{
    if (m_buffer.isEmpty())
        return;
    // The buffer is emptied before drawing, so that a device error leaves
    // nothing to draw twice.
    const QString text = std::exchange(m_buffer, QString());
    m_buffer.reserve(BufferSize + 1);
    pass(text);
}

void PrinterTextOutput::close()
{
    flush();
    m_device.endDocument();
}

void PrinterTextOutput::pass(QStringView text)
{
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\r' && c != u'\n' && c != u'\f' && c != u'\t')
            continue;
        drawRun(text.sliced(runStart, i - runStart));
        runStart = i + 1;
        switch (c) {
        case u'\n':
            newLine();
            break;
        case u'\f':
            newPage();
            break;
        case u'\t': {
            const int tab = std::max(1, 8 * m_device.averageCharacterWidth());
            m_x = ((m_x + 1) / tab + 1) * tab;
            if (m_x > m_device.pageWidth())
                newLine();
            break;
        }
        default:
            break;
        }
    }
    drawRun(text.sliced(runStart));
}

void PrinterTextOutput::drawRun(QStringView run)
{
    while (!run.isEmpty()) {
        qsizetype n = run.size();
        QSize extent = m_device.textExtent(run);
        while (n > 0 && m_x + extent.width() > m_device.pageWidth()) {
            n = withoutLastCharacter(run.first(n));
            extent = n > 0 ? m_device.textExtent(run.first(n)) : QSize(0, 0);
        }
        // A character wider than the whole page is drawn on a line of its
        // own; without this the output would start new lines for ever.
        if (n == 0 && m_x == 0) {
            n = firstCharacter(run);
            extent = m_device.textExtent(run.first(n));
        }
        if (n > 0) {
            if (extent.height() > m_lineHeight)
                m_lineHeight = extent.height() + 2;
            draw(run.first(n));
        }
        run = run.sliced(n);
        if (!run.isEmpty())
            newLine();
        else
            m_x += extent.width();
    }
}

void PrinterTextOutput::newLine()
{
    const int advance = m_lineHeight != 0 ? m_lineHeight : m_device.characterHeight();
    m_x = 0;
    m_y += advance;
    if (m_y > m_device.pageHeight() - 2 * advance)
        newPage();
    m_lineHeight = 0;
}

void PrinterTextOutput::newPage()
{
    m_x = 0;
    m_y = 0;
    ++m_pagesToBegin;
}

void PrinterTextOutput::draw(QStringView text)
{
    for (; m_pagesToBegin > 0; --m_pagesToBegin)
        m_device.newPage();
    m_device.drawText(m_x, m_y, text);
}

} // namespace quillery
