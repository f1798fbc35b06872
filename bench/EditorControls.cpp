#include "EditorControls.h"

#include "Main.h"
#include "ProgramLocation.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

namespace quillery::bench {

namespace {

// The Qt class that a bare window makes for `control`.
QString kindOf(const QWidget* control)
{
    for (const char* kind : {"QLabel", "QLineEdit", "QPushButton", "QCheckBox", "QGroupBox",
                             "QTabWidget", "QTextEdit", "QListWidget", "QStatusBar"}) {
        if (control->inherits(kind))
            return QString::fromLatin1(kind);
    }
    return QStringLiteral("QWidget");
}

// The text a control shows, so that the bare window lays out and draws as
// much text as the editor's.
QString textOf(const QWidget* control)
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

bool isDesignedControl(const QWidget* widget)
{
    return !widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_"));
}

} // namespace

WindowSpec recordEditorWindow()
{
    QTemporaryDir dir;
    const ScopedProgramPath program(dir.filePath(QStringLiteral("quilledit")));
    TForm1 form;
    WindowSpec spec;
    spec.font = form.font();
    spec.size = form.size();
    QList<const QWidget*> recorded;
    for (const QWidget* child : form.findChildren<QWidget*>()) {
        if (!isDesignedControl(child))
            continue;
        // A page's parent is its tab control's inner stack.
        const QWidget* parent = child->parentWidget();
        while (parent != &form && !isDesignedControl(parent))
            parent = parent->parentWidget();
        const auto* tabs = qobject_cast<const QTabWidget*>(parent);
        const bool page = tabs != nullptr && child->parentWidget() != parent;
        const int pageIndex = page ? tabs->indexOf(child) : -1;
        const auto* bar = qobject_cast<const QStatusBar*>(child);
        spec.controls.push_back({kindOf(child), int(recorded.indexOf(parent)), page, pageIndex,
                                 page && tabs->currentIndex() == pageIndex, child->geometry(),
                                 textOf(child), bar != nullptr && bar->isSizeGripEnabled()});
        recorded.append(child);
    }
    return spec;
}

} // namespace quillery::bench
