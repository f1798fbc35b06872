/*
 * Creates the editor's form in a temporary folder and flattens its widget tree into records that
 * buildBareWindow can turn into a window again.
 */
#include "EditorControls.h"

#include "Main.h"
#include "ProgramLocation.h"

#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace quillery::bench {

namespace {

// Unnamed widgets and those named "qt_..." are internal parts that Qt's controls create again by
// themselves.
bool isDesignedControl(const QWidget* widget)
{
    return !widget->objectName().isEmpty() &&
           !widget->objectName().startsWith(QLatin1String("qt_"));
}

} // namespace

WindowLayout recordEditorWindow()
{
    QTemporaryDir dir;
    const ScopedProgramPath program(dir.filePath(QStringLiteral("quilledit")));
    TForm1 form;
    WindowLayout layout;
    layout.font = form.font();
    layout.size = form.size();
    // Matches layout.controls index for index. The form itself is not in it, so indexOf gives -1,
    // the mark for the window; findChildren lists a parent before its children.
    QList<const QWidget*> recorded;
    for (const QWidget* child : form.findChildren<QWidget*>()) {
        if (!isDesignedControl(child))
            continue;
        // A page's parent is its tab control's inner stack.
        const QWidget* parent = child->parentWidget();
        while (parent != &form && !isDesignedControl(parent))
            parent = parent->parentWidget();
        const auto* tabs = qobject_cast<const QTabWidget*>(parent);
        // A named child sitting directly on the tab control, outside the stack, is not a page.
        const bool page = tabs != nullptr && child->parentWidget() != parent;
        const int pageIndex = page ? tabs->indexOf(child) : -1;
        const auto* bar = qobject_cast<const QStatusBar*>(child);
        layout.controls.push_back({controlKind(child), int(recorded.indexOf(parent)), page,
                                   pageIndex, page && tabs->currentIndex() == pageIndex,
                                   child->geometry(), controlText(child),
                                   bar != nullptr && bar->isSizeGripEnabled()});
        recorded.append(child);
    }
    return layout;
}

} // namespace quillery::bench
