#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace quillery::bench {

// One control of a window's design: its Qt class, its parent among the
// controls (-1 for the window), whether it is a page of a tab control and
// its place there, where it lies and the text it shows.
struct ControlLayout {
    QString kind; // "QLabel", "QLineEdit", ...; anything else is a plain QWidget
    int parent = -1;
    bool page = false;
    int pageIndex = -1; // a page's place in its tab control; -1 for other controls
    bool currentPage = false;
    QRect geometry;
    QString text;
    bool sizeGrip = false; // a status bar's
};

// A window as plain controls: its font, fixed size and controls in the
// order of creation (a parent before its children).
struct WindowLayout {
    QFont font;
    QSize size;
    std::vector<ControlLayout> controls;
};

// The kind of `control` as a bare window makes it ("QWidget" for one it
// does not know), and the text it shows, so that a bare window lays out and
// draws as much text.
[[nodiscard]] QString controlKind(const QWidget* control);
[[nodiscard]] QString controlText(const QWidget* control);

// A bare Qt window holding the controls of `layout`, with their geometry and
// texts and nothing else: no names, validators, checks or settings.
[[nodiscard]] std::unique_ptr<QWidget> buildBareWindow(const WindowLayout& layout);

// The layout in a file, for a bare window in a process of its own. Reading a
// file that is not one gives an empty layout.
void writeWindowLayout(const QString& path, const WindowLayout& layout);
[[nodiscard]] WindowLayout readWindowLayout(const QString& path);

} // namespace quillery::bench
