#pragma once

#include "PrintDevice.h"

#include <QString>
#include <QStringView>

namespace quillery {

// Text written to a printer as to a text file: characters are drawn one line
// after the other, from the top of the page down, and a page that is full
// gives way to the next.
//
// Ordinary characters are collected and drawn as one run at the current
// position (X, Y). CR draws what was collected; LF draws it and starts a new
// line; form feed draws it and starts a new page; tab draws it and moves X to
// the first multiple of eight average character widths that is greater than
// X + 1, starting a new line should that lie beyond the page width. The
// output passes its text on whenever its buffer of BufferSize characters is
// full, so a longer line is drawn in consecutive runs that continue one
// another.
//
// A run takes as many of its characters as fit between X and the page width,
// shortened one character at a time from its end; at the left edge it takes
// at least one. The line's height H becomes the run's height plus 2 when the
// run is higher than H. Characters left over continue on a new line at the
// left edge; otherwise X moves on by the width drawn.
//
// A new line sets X to 0 and moves Y down by the line's advance: H, or the
// character height when nothing was drawn on the line; a new page follows
// when Y is then greater than the page height less twice that advance; then
// H is 0. An empty line thus keeps the room of a line below it as a line of
// text does, so that in one font no line is drawn below the printable area
// (only a page lower than a line holds one that sticks out, at its top).
//
// A new page sets X and Y to 0. The device begins it once something is
// drawn on it, so that line ends or form feeds at the end of the text give
// no blank last page; an empty text still gives one empty page.
class PrinterTextOutput {
public:
    static constexpr qsizetype BufferSize = 128;

    // Starts at the top left corner of the device's first page.
    explicit PrinterTextOutput(PrintDevice& device);

    PrinterTextOutput(const PrinterTextOutput&) = delete;
    PrinterTextOutput& operator=(const PrinterTextOutput&) = delete;

    // Writes `text`; it is drawn as the buffer fills, at the latest on
    // flush(). Throws UserError when the device fails.
    void write(QStringView text);
    // Writes `text` and a line end (CR LF), then flushes.
    void writeLine(QStringView text);
    // Draws what the buffer holds.
    void flush();
    // Flushes and ends the document. Throws UserError when the device fails.
    void close();

private:
    void pass(QStringView text);
    void drawRun(QStringView run);
    void newLine();
    void newPage();
    void draw(QStringView text);

    PrintDevice& m_device;
    QString m_buffer;
    int m_x = 0;
    int m_y = 0;
    int m_lineHeight = 0;
    // Pages begun since the last drawing, which the device has not begun yet.
    int m_pagesToBegin = 0;
};

} // namespace quillery
