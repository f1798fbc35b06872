#pragma once

#include "MinutesSearch.h"
#include "ViewSearch.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>

#include <memory>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPrinter;
class QPushButton;

class FindBox;
class MinutesSearchWindow;
class TForm2;
class TForm3;

// The viewer's main window: the read-only view of one minutes file, the
// buttons "Add Comment..." and "Exit", and the "File" menu. It creates and
// shows the chooser while it is created, then makes the comment window,
// hidden; both are its own and tell it what the user did through signals.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The minutes file that the view shows and to which comments are
    // appended; empty until the first choice in the chooser.
    QString CurrentMinutesPath;

    // The chooser, made and shown while this window is created; owned by it.
    TForm3* Form3 = nullptr;
    // The comment window, made hidden after the chooser; owned by this window.
    TForm2* Form2 = nullptr;
    // The box "Find" and the window "Find in All Minutes", made hidden after
    // the comment window; owned by this window.
    FindBox* FindBox1 = nullptr;
    MinutesSearchWindow* SearchWindow = nullptr;

    QWidget* ClientArea;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button3;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* AddComment1;
    QAction* Open1;
    QAction* RefreshPage1;
    QAction* Print1;
    QAction* Exit1;
    QAction* Find1;
    QAction* FindInAllMinutes1;
    // F3 and Shift+F3, in this window and in the box "Find"; in no menu.
    QAction* FindNextKey;
    QAction* FindPreviousKey;

    // "Add Comment..." and "&Add Comment...": an empty comment window.
    void Button1Click();
    void AddComment1Click();
    // A character typed into the view: the comment window, starting with it.
    void Memo1KeyPress(const QString& key);
    // "&Refresh...": reloads CurrentMinutesPath into the view.
    void RefreshPage1Click();
    // "&Open...": empties the view and shows the chooser.
    void Open1Click();
    // "&Print...": the print dialog, then the view's lines on the printer.
    void Print1Click();
    // "Exit" and "&Exit": end the program.
    void Button3Click();
    void Exit1Click();
    // "&Find...": the box "Find" beside the view.
    void Find1Click();
    // "Find in &All Minutes...": the window that searches the files that the
    // chooser lists, newest day first.
    void FindInAllMinutes1Click();
    // "Find Next" and F3, "Find Previous" and Shift+F3: the next or previous
    // hit of the box's words selected in the view and scrolled into sight,
    // or "Not found" in the box with the selection kept. Without words yet,
    // the box opens instead.
    void FindInView(SearchDirection direction);
    // A row chosen in "Find in All Minutes": `path` is loaded as a choice in
    // the chooser loads it, with its first hit of `terms` selected; the box
    // "Find" takes the words, so that F3 goes on in the file.
    void ShowFoundFile(const QString& path, const quillery::SearchTerms& terms);

    // A choice in the chooser: `path` becomes CurrentMinutesPath, even when
    // it cannot be read, and is loaded into the view; this window then comes
    // to the front.
    void LoadChosenFile(const QString& path);
    // Prints the view's displayed lines on `printer`, in the view's font.
    void PrintView(QPrinter& printer);
    // Once the window is up: tells the user when the program's folder is on
    // a file system whose locks other computers do not see, unless the user
    // asked not to be told again for that folder.
    void ShowLocalLocksNotice();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenu();
    void ConnectEvents();
    void FormCreate();
    void FormClose();

    void ShowText(const QByteArray& bytes);
    void BringChooserToFront();
    void ShowCommentWindow(const QString& start);
    [[nodiscard]] bool isMenuShortcut(const QKeyEvent& key) const;

    // The printer of the last print, so that the dialog offers the last choice.
    std::unique_ptr<QPrinter> m_printer;
    bool m_shownOnce = false;
};
