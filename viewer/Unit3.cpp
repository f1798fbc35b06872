#include "Unit3.h"

#include "Clock.h"
#include "DesignedFonts.h"
#include "ErrorHandler.h"
#include "FileNames.h"
#include "MinutesListing.h"
#include "ProgramLocation.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>

using namespace quillery;

namespace {

// The list's items are 13 pixels high whatever the font would make them.
class FixedHeightItems final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is replaced: a hint of 80 by 16 becomes 80 by 13.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
    }
};

} // namespace

TForm3::TForm3(QWidget& owner)
    : QWidget(&owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Select Minutes File"));
    setFont(designedFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(150, 240);
    move(18, 17);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(0, 1, 150, 209);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setSortingEnabled(false);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setItemDelegate(new FixedHeightItems(ListBox1));
    ListBox1->setAccessibleName(QStringLiteral("Minutes files"));
    ListBox1->setAccessibleDescription(QStringLiteral(
        "The minutes files in the viewer's folder; Today is today's file. OK or a double click "
        "shows the selected one."));

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(40, 213, 75, 25);
    // Enter and Return press the focused "OK", as in a dialog; the chooser is
    // a tool window, where a button takes only Space otherwise.
    Button1->setAutoDefault(true);

    setTabOrder(ListBox1, Button1);

    connectHandler(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    // A double click anywhere in the list counts, below the last item too.
    ListBox1->viewport()->installEventFilter(this);
}

TForm3::~TForm3() = default;

void TForm3::ShowEntries(const QStringList& entries)
{
    // The names are replaced but the rows below are appended, so the list must be empty before the
    // call for rows and names to match.
    m_entries = entries;
    QStringList shown;
    shown.reserve(entries.size());
    for (const QString& entry : entries)
        shown.append(displayFileName(entry));
    ListBox1->addItems(shown);
}

void TForm3::Button1Click()
{
    ChooseSelected(
        QStringLiteral("Todays file was not found, please choose another file from the list"));
}

void TForm3::ListBox1DblClick()
{
    ChooseSelected(
        QStringLiteral("Todays file is not accessible, please choose another file from the list"));
}

void TForm3::ChooseSelected(const QString& todayMissingMessage)
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    // The user can take the selection away with Ctrl and a click; then there
    // is nothing to choose.
    if (selected.isEmpty())
        return;
    const QString item = m_entries.value(ListBox1->row(selected.first()));
    QString path;
    if (item == TodayItem) {
        path = minutesPathFor(programFolder(), currentDateTime().date());
        if (!minutesFileExists(path)) {
            emit todayMissing(path);
            showNotice(todayMissingMessage);
            return;
        }
    } else {
        // No test first: a file gone since the list was made is reported by
        // the loading.
        path = programFolder() + item;
    }
    hide();
    emit chosen(path);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, which holds only for mouse events. The choice follows
    // the selection, not the place clicked, and the list still gets the event afterwards.
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        runHandler([this] { ListBox1DblClick(); });
    return QWidget::eventFilter(watched, event);
}
