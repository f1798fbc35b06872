#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The comment window: a box for one comment and "Done", which appends the
// comment to the file that the main window shows. Always shown modally.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    // Creates the window, hidden, belonging to the window `owner`: shown, it
    // stays on top of it and shuts it and its other windows out.
    explicit TForm2(QWidget& owner);
    ~TForm2() override;

    QLabel* StaticText1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    // The minutes file that "Done" appends the comment to: the one the main
    // window shows, which it sets before each showing.
    QString MinutesPath;

    // "Done": appends the comment block to MinutesPath, closes the window and
    // reports commentAdded. On an error the window stays open with the text.
    void Button1Click();

    // Shows the window modally and returns once it is closed. Keys that the
    // window system still sends to the main window or the chooser until this
    // window has the keyboard (typed right after the key that opened it) go
    // on into the box, in the order typed.
    void ShowModal();

signals:
    // A comment was appended to MinutesPath and the window closed.
    void commentAdded();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void StopTakingKeys();

    // From ShowModal until this window has the keyboard.
    bool m_takingKeys = false;
};
