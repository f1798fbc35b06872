// Start-up of the editor's window, from creation to shown, against a bare Qt
// window holding the same controls without any of the editor's work.

#include "BenchApplication.h"
#include "BenchRatio.h"
#include "Main.h"
#include "ProgramLocation.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

using quillery::bench::showAndSettle;

namespace {

// The editor's window as a tree of plain controls: for each control of its
// design, its kind, its parent among them (-1 for the window) and whether it
// is a page of a tab control.
struct ControlSpec {
    std::function<QWidget*(QWidget*)> make;
    int parent;
    bool page;
    int pageIndex; // a page's place in its tab control; -1 for other controls
    bool currentPage;
    QRect geometry;
    QString text;
    bool sizeGrip; // a status bar's; the editor's has none
};
std::vector<ControlSpec> g_controls;
QFont g_windowFont;

template <class Control>
std::function<QWidget*(QWidget*)> factory()
{
    return [](QWidget* parent) -> QWidget* { return new Control(parent); };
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

std::function<QWidget*(QWidget*)> factoryFor(const QWidget* control)
{
    if (qobject_cast<const QLabel*>(control))
        return factory<QLabel>();
    if (qobject_cast<const QLineEdit*>(control))
        return factory<QLineEdit>();
    if (qobject_cast<const QPushButton*>(control))
        return factory<QPushButton>();
    if (qobject_cast<const QCheckBox*>(control))
        return factory<QCheckBox>();
    if (qobject_cast<const QGroupBox*>(control))
        return factory<QGroupBox>();
    if (qobject_cast<const QTabWidget*>(control))
        return factory<QTabWidget>();
    if (qobject_cast<const QTextEdit*>(control))
        return factory<QTextEdit>();
    if (qobject_cast<const QListWidget*>(control))
        return factory<QListWidget>();
    if (qobject_cast<const QStatusBar*>(control))
        return factory<QStatusBar>();
    return factory<QWidget>();
}

bool isDesignedControl(const QWidget* widget)
{
    return !widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_"));
}

void recordEditorControls()
{
    QTemporaryDir dir;
    const quillery::ScopedProgramPath program(dir.filePath(QStringLiteral("quilledit")));
    TForm1 form;
    g_windowFont = form.font();
    QList<const QWidget*> recorded;
    for (const QWidget* child : form.findChildren<QWidget*>()) {
        if (!isDesignedControl(child))
            continue;
        // A page's parent is its tab control's inner stack.
        const QWidget* parent = child->parentWidget();
        while (parent != &form && !isDesignedControl(parent))
            parent = parent->parentWidget();
        const bool page = qobject_cast<const QTabWidget*>(parent) != nullptr
            && child->parentWidget() != parent;
        const auto* tabs = qobject_cast<const QTabWidget*>(parent);
        const int pageIndex = page ? tabs->indexOf(child) : -1;
        const auto* bar = qobject_cast<const QStatusBar*>(child);
        g_controls.push_back({factoryFor(child), int(recorded.indexOf(parent)), page, pageIndex,
                              page && tabs->currentIndex() == pageIndex, child->geometry(),
                              textOf(child), bar != nullptr && bar->isSizeGripEnabled()});
        recorded.append(child);
    }
}

// Lets Qt deliver events until the window's spell checker has taken over
// the dictionary that it loads in the background and has checked the boxes.
void waitForSpelling(TForm1& form)
{
    while (!form.AddictSpell31.isLoaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

// Start-up to window shown. The dictionary goes on loading in the
// background; each run waits, untimed, until it is in, so that no run
// competes with the loading of the one before, and closes its window
// untimed, as the bare window does.
void BM_EditorStartup(benchmark::State& state)
{
    QTemporaryDir dir;
    const quillery::ScopedProgramPath program(dir.filePath(QStringLiteral("quilledit")));
    for (auto _ : state) {
        auto form = std::make_unique<TForm1>();
        showAndSettle(*form);
        state.PauseTiming();
        waitForSpelling(*form);
        form.reset();
        state.ResumeTiming();
    }
}

// For comparison: start-up until the dictionary is in and the boxes checked.
void BM_EditorStartupUntilSpellingReady(benchmark::State& state)
{
    QTemporaryDir dir;
    const quillery::ScopedProgramPath program(dir.filePath(QStringLiteral("quilledit")));
    for (auto _ : state) {
        auto form = std::make_unique<TForm1>();
        showAndSettle(*form);
        waitForSpelling(*form);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void BM_BareWindowStartup(benchmark::State& state)
{
    for (auto _ : state) {
        auto owner = std::make_unique<QWidget>();
        QWidget& window = *owner;
        window.setFixedSize(544, 457);
        window.setFont(g_windowFont);
        std::vector<QWidget*> made;
        made.reserve(g_controls.size());
        std::vector<std::pair<QTabWidget*, QWidget*>> currentPages;
        for (const ControlSpec& spec : g_controls) {
            QWidget* parent = spec.parent < 0 ? &window : made[size_t(spec.parent)];
            QWidget* control = spec.make(spec.page ? nullptr : parent);
            if (spec.page) {
                auto* tabs = static_cast<QTabWidget*>(parent);
                tabs->insertTab(spec.pageIndex, control, QStringLiteral("Page"));
                if (spec.currentPage)
                    currentPages.push_back({tabs, control});
            } else
                control->setGeometry(spec.geometry);
            setTextOf(control, spec.text);
            if (auto* bar = qobject_cast<QStatusBar*>(control))
                bar->setSizeGripEnabled(spec.sizeGrip);
            made.push_back(control);
        }
        for (const auto& [tabs, page] : currentPages)
            tabs->setCurrentWidget(page);
        showAndSettle(window);
        state.PauseTiming();
        owner.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_EditorStartup)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EditorStartupUntilSpellingReady)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareWindowStartup)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0], quillery::bench::BenchApplication::Program::Editor);
    recordEditorControls();
    return quillery::bench::runAndReportRatios(argc, argv,
                                               {{"BM_EditorStartup", "BM_BareWindowStartup"},
                                                {"BM_EditorStartupUntilSpellingReady",
                                                 "BM_BareWindowStartup"}});
}
