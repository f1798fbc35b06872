#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;

// The chooser "Select Minutes File": "Today" and the minutes files of the
// program folder, listed once at start-up. A tool window of the main window,
// not modal; closing it only hides it. It tells the main window what the
// user chose through its signals.
class TForm3 : public QWidget {
    Q_OBJECT

public:
    // Creates the chooser, hidden, as a tool window of `owner`.
    explicit TForm3(QWidget& owner);
    ~TForm3() override;

    QListWidget* ListBox1;
    QPushButton* Button1;

    // Fills the list with `entries` (TodayItem, then file names), each shown
    // as the user reads its name.
    void ShowEntries(const QStringList& entries);
    // The list's entries as ShowEntries() got them.
    [[nodiscard]] const QStringList& entries() const { return m_entries; }

    // "OK" and a double click in the list: choose the selected item.
    void Button1Click();
    void ListBox1DblClick();

signals:
    // A choice that loads a file: the chooser has hidden itself, and `path`
    // (the full path of the chosen file) is to be shown.
    void chosen(const QString& path);
    // "Today" was chosen while no file lies at today's path: the chooser
    // stays open and tells the user. `path` is that missing file, which the
    // main window still takes as the one it shows, so that "&Refresh..." and
    // a comment report it.
    void todayMissing(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseSelected(const QString& todayMissingMessage);

    // The list's entries as the file system names them, row for row.
    QStringList m_entries;
};
