#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TForm1;

// The comment window: a box for one comment and "Done", which appends the
// comment to the file that the main window shows. Always shown modally.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    // Creates the window, hidden, and attaches it to `mainForm` as its
    // comment window.
    explicit TForm2(TForm1& mainForm);
    ~TForm2() override;

    QLabel* StaticText1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    // "Done": appends the comment block, closes the window and reloads the
    // main window's view. On an error the window stays open with the text.
    void Button1Click();

    // Shows the window modally and returns once it is closed. Keys that the
    // window system still sends to the main window or the chooser until this
    // window has the keyboard (typed right after the key that opened it) go
    // on into the box, in the order typed.
    void ShowModal();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void StopTakingKeys();

    TForm1& m_mainForm;
    // From ShowModal until this window has the keyboard.
    bool m_takingKeys = false;
};
