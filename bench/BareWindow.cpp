#include "BareWindow.h"

#include <QCheckBox>
#include <QDataStream>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>

#include <utility>

namespace quillery::bench {

namespace {

// Marks a layout file; bumped when the file's format changes.
constexpr quint32 LayoutMagic = 0x51425731;

// The kinds of control that a bare window makes.
template <class Control> QWidget* create(QWidget* parent)
{
    return new Control(parent);
}
struct ControlKind {
    const char* name;
    QWidget* (*make)(QWidget* parent);
};
// controlKind takes the first entry that a control inherits, so a class added here must stand
// before its own base class if that is listed too.
constexpr ControlKind Kinds[] = {
    {"QLabel", create<QLabel>},           {"QLineEdit", create<QLineEdit>},
    {"QPushButton", create<QPushButton>}, {"QCheckBox", create<QCheckBox>},
    {"QGroupBox", create<QGroupBox>},     {"QTabWidget", create<QTabWidget>},
    {"QTextEdit", create<QTextEdit>},     {"QListWidget", create<QListWidget>},
    {"QStatusBar", create<QStatusBar>},
};

QWidget* make(const QString& kind, QWidget* parent)
{
    for (const ControlKind& known : Kinds) {
        if (kind == QLatin1String(known.name))
            return known.make(parent);
    }
    return new QWidget(parent);
}

void setTextOf(QWidget* control, const QString& text)
{
    if (text.isEmpty())
        return;
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
}

} // namespace

QString controlKind(const QWidget* control)
{
    for (const ControlKind& known : Kinds) {
        // A subclass counts as its listed base: a control derived from QLabel is recorded as
        // "QLabel".
        if (control->inherits(known.name))
            return QString::fromLatin1(known.name);
    }
    return QStringLiteral("QWidget");
}

QString controlText(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return {};
}

// The widgets become children of the window, directly or through other controls, so the returned
// pointer owns them all. The window is not yet shown.
std::unique_ptr<QWidget> buildBareWindow(const WindowLayout& layout)
{
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(layout.size);
    window->setFont(layout.font);
    std::vector<QWidget*> made;
    made.reserve(layout.controls.size());
    std::vector<std::pair<QTabWidget*, QWidget*>> currentPages;
    for (const ControlLayout& control : layout.controls) {
        // `made` runs parallel to the records: parent 2 means the widget of the third record,
        // which must already be there.
        QWidget* parent = control.parent < 0 ? window.get() : made[size_t(control.parent)];
        // A page starts without a parent because insertTab moves it into the tab control, which
        // also sets its geometry.
        QWidget* widget = make(control.kind, control.page ? nullptr : parent);
        if (control.page) {
            // The cast is unchecked: a record may be marked as a page only if its parent's kind is
            // "QTabWidget".
            auto* tabs = static_cast<QTabWidget*>(parent);
            tabs->insertTab(control.pageIndex, widget, QStringLiteral("Page"));
            if (control.currentPage)
                currentPages.push_back({tabs, widget});
        } else
            widget->setGeometry(control.geometry);
        setTextOf(widget, control.text);
        // Qt turns a status bar's size grip on by default, so a recorded "off" has to be set as
        // well.
        if (auto* bar = qobject_cast<QStatusBar*>(widget))
            bar->setSizeGripEnabled(control.sizeGrip);
        made.push_back(widget);
    }
    // A tab control makes its first inserted page current by itself. The recorded choice is
    // applied by widget, so it holds even if later insertions shifted the page's index.
    for (const auto& [tabs, page] : currentPages)
        tabs->setCurrentWidget(page);
    return window;
}

void writeWindowLayout(const QString& path, const WindowLayout& layout)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    // The stream keeps Qt's default format version, so both processes should run on the same Qt.
    out << LayoutMagic << layout.font << layout.size << quint32(layout.controls.size());
    for (const ControlLayout& c : layout.controls)
        out << c.kind << qint32(c.parent) << c.page << qint32(c.pageIndex) << c.currentPage
            << c.geometry << c.text << c.sizeGrip;
}

WindowLayout readWindowLayout(const QString& path)
{
    WindowLayout layout;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return layout;
    QDataStream in(&file);
    quint32 magic = 0;
    quint32 count = 0;
    in >> magic;
    if (magic != LayoutMagic)
        return layout;
    in >> layout.font >> layout.size >> count;
    // The status check ends the loop early when the file holds fewer records than its count says.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ControlLayout c;
        qint32 parent = -1;
        qint32 pageIndex = -1;
        in >> c.kind >> parent >> c.page >> pageIndex >> c.currentPage >> c.geometry >> c.text >>
            c.sizeGrip;
        c.parent = parent;
        c.pageIndex = pageIndex;
        layout.controls.push_back(c);
    }
    // If the data ends within the third of ten records, the list holds three by now, the last
    // half-read; all are dropped for an empty layout.
    if (in.status() != QDataStream::Ok)
        return {};
    return layout;
}

} // namespace quillery::bench
