#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;

class TForm1;

// The chooser "Select Minutes File": "Today" and the minutes files of the
// program folder, listed once at start-up. A tool window of the main window,
// not modal; closing it only hides it.
class TForm3 : public QWidget {
    Q_OBJECT

public:
    explicit TForm3(TForm1& mainForm);
    ~TForm3() override;

    QListWidget* ListBox1;
    QPushButton* Button1;

    // Fills the list with `entries` (TodayItem, then file names), each shown
    // as the user reads its name.
    void ShowEntries(const QStringList& entries);

    // "OK" and a double click in the list: choose the selected item.
    void Button1Click();
    void ListBox1DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseSelected(const QString& todayMissingMessage);

    TForm1& m_mainForm;
    // The list's entries as the file system names them, row for row.
    QStringList m_entries;
};
