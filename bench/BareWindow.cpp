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

// Marks a spec file; bumped when its layout changes.
constexpr quint32 SpecMagic = 0x51425731;

QWidget* make(const QString& kind, QWidget* parent)
{
    if (kind == QLatin1String("QLabel"))
        return new QLabel(parent);
    if (kind == QLatin1String("QLineEdit"))
        return new QLineEdit(parent);
    if (kind == QLatin1String("QPushButton"))
        return new QPushButton(parent);
    if (kind == QLatin1String("QCheckBox"))
        return new QCheckBox(parent);
    if (kind == QLatin1String("QGroupBox"))
        return new QGroupBox(parent);
    if (kind == QLatin1String("QTabWidget"))
        return new QTabWidget(parent);
    if (kind == QLatin1String("QTextEdit"))
        return new QTextEdit(parent);
    if (kind == QLatin1String("QListWidget"))
        return new QListWidget(parent);
    if (kind == QLatin1String("QStatusBar"))
        return new QStatusBar(parent);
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

std::unique_ptr<QWidget> buildBareWindow(const WindowSpec& spec)
{
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(spec.size);
    window->setFont(spec.font);
    std::vector<QWidget*> made;
    made.reserve(spec.controls.size());
    std::vector<std::pair<QTabWidget*, QWidget*>> currentPages;
    for (const ControlSpec& control : spec.controls) {
        QWidget* parent = control.parent < 0 ? window.get() : made[size_t(control.parent)];
        QWidget* widget = make(control.kind, control.page ? nullptr : parent);
        if (control.page) {
            auto* tabs = static_cast<QTabWidget*>(parent);
            tabs->insertTab(control.pageIndex, widget, QStringLiteral("Page"));
            if (control.currentPage)
                currentPages.push_back({tabs, widget});
        } else
            widget->setGeometry(control.geometry);
        setTextOf(widget, control.text);
        if (auto* bar = qobject_cast<QStatusBar*>(widget))
            bar->setSizeGripEnabled(control.sizeGrip);
        made.push_back(widget);
    }
    for (const auto& [tabs, page] : currentPages)
        tabs->setCurrentWidget(page);
    return window;
}

void writeWindowSpec(const QString& path, const WindowSpec& spec)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    out << SpecMagic << spec.font << spec.size << quint32(spec.controls.size());
    for (const ControlSpec& c : spec.controls)
        out << c.kind << qint32(c.parent) << c.page << qint32(c.pageIndex) << c.currentPage
            << c.geometry << c.text << c.sizeGrip;
}

WindowSpec readWindowSpec(const QString& path)
{
    WindowSpec spec;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return spec;
    QDataStream in(&file);
    quint32 magic = 0;
    quint32 count = 0;
    in >> magic;
    if (magic != SpecMagic)
        return spec;
    in >> spec.font >> spec.size >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ControlSpec c;
        qint32 parent = -1;
        qint32 pageIndex = -1;
        in >> c.kind >> parent >> c.page >> pageIndex >> c.currentPage >> c.geometry >> c.text
            >> c.sizeGrip;
        c.parent = parent;
        c.pageIndex = pageIndex;
        spec.controls.push_back(c);
    }
    if (in.status() != QDataStream::Ok)
        return {};
    return spec;
}

} // namespace quillery::bench
