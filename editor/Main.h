#pragma once

#include "EditorOptions.h"
#include "MinutesFile.h"
#include "ProfileFile.h"
#include "SmtpComponent.h"
#include "SpellChecker.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTextEdit;

// The editor's one window: the day's minutes on "Details", the settings on
// "Options", and "About". The controls keep the names of the window design;
// the handlers read them, call the core and show the result.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The settings file, open from start-up to the window's close.
    std::unique_ptr<quillery::ProfileFile> SettingsFile;
    // The minutes file this run writes, fixed at start-up.
    QString OutputFilePath;
    // The attendee pages after the first, in the order they were added, and
    // their notes editors; slots 0 to AttendeeCount - 1 are filled.
    static constexpr int AttendeeSlots = 99;
    std::array<QWidget*, AttendeeSlots> AttendeePages{};
    std::array<QTextEdit*, AttendeeSlots> AttendeeEditors{};
    int AttendeeCount = 0;
    // Ends the program once "Quit/Save" has written the minutes; tests
    // replace it.
    std::function<void()> QuitApplication;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;

    // Details page
    QLabel* Label2;
    QLineEdit* Edit1;
    QLabel* Label7;
    QLineEdit* Edit2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QLabel* Label4;
    QLineEdit* Edit4;
    QGroupBox* GroupBox2;
    QLabel* Label8;
    QLineEdit* Edit9;
    QLabel* Label9;
    QLineEdit* Edit10;
    QGroupBox* GroupBox3;
    QLabel* Label10;
    QLineEdit* Edit11;
    QLabel* Label11;
    QLineEdit* Edit12;
    QGroupBox* GroupBox6;
    QLabel* Label26;
    QLabel* Label27;
    QLabel* Label28;
    QLabel* Label29;
    QLabel* Label30;
    QLabel* Label31;
    QLineEdit* Edit24;
    QLineEdit* Edit25;
    QLineEdit* Edit26;
    QLineEdit* Edit27;
    QLineEdit* Edit28;
    QLineEdit* Edit29;
    QLabel* Label34;
    QTabWidget* PageControl2;
    QWidget* TabSheet4;
    QTextEdit* AddictRichEdit1;
    QGroupBox* GroupBox8;
    QTextEdit* AddictRichEdit2;
    QPushButton* Button2;
    QLabel* Label45;
    QPushButton* Button1;
    QStatusBar* StatusBar1;

    // Options page
    QGroupBox* GroupBox1;
    QLabel* Label14;
    QLineEdit* Edit8;
    QLabel* Label1;
    QLineEdit* Edit7;
    QPushButton* Button4;
    QPushButton* Button5;
    QGroupBox* GroupBox7;
    QLabel* Label12;
    QLineEdit* Edit19;
    QLabel* Label13;
    QLineEdit* Edit20;
    QLabel* Label23;
    QLineEdit* Edit21;
    QLabel* Label24;
    QLineEdit* Edit22;
    QLabel* Label25;
    QLineEdit* Edit23;
    QLabel* Label32;
    QLineEdit* Edit30;
    QPushButton* Button3;
    QGroupBox* GroupBox9;
    QLabel* Label37;
    QLineEdit* Edit31;
    QLabel* Label38;
    QLineEdit* Edit32;
    QGroupBox* GroupBox10;
    QCheckBox* CheckBox1;
    QLabel* Label39;
    QListWidget* ListBox1;
    QPushButton* Button7;
    QPushButton* Button8;
    QLabel* Label40;
    QLineEdit* Edit33;
    QLabel* Label41;
    QLineEdit* edit34;
    QLabel* Label42;
    QLineEdit* Edit35;

    // About page
    QLabel* Image1;
    QLabel* Label33;
    QLabel* Label35;
    QLabel* Label36;

    // The mail component: the mail step, with the message it built last and
    // the password of the mail account (kept in the desktop's keyring, or for
    // this run only where there is none).
    quillery::SmtpComponent WinshoeSMTP1;
    // The spell checker shared by every notes editor of the window; it loads
    // its dictionary in the background once the window has been drawn, so
    // the window never waits for it.
    quillery::SpellChecker AddictSpell31{nullptr, quillery::SpellChecker::Start::OnRequest};

    // "Quit/Save": mails the newest minutes when the automatic e-mail is on,
    // writes the day's minutes file and ends the program.
    void Button1Click();
    // "Add Attendee...": names the first attendee page, or adds a page for a
    // further attendee.
    void Button2Click();
    // Mails the newest minutes file of the output folder to the recipients;
    // returns once the server has accepted it. Throws UserError on failure.
    void MailNewestMinutes();
    // Shows a progress text of the send in the status bar at once.
    void WinshoeSMTP1Status(const QString& sOut);

    // "Save Options": stores the options, then copies the custom field
    // captions and the goals to the Details page and retitles the window.
    void Button3Click();
    // The automatic e-mail switch: tells the Details page and greys out the
    // mail settings when it is off.
    void CheckBox1Click();
    // "Add...": appends the address the user types to the recipients.
    void Button7Click();
    // "Delete": removes the selected recipient.
    void Button8Click();

    // "...": the user picks the output folder; it is stored in SaveDir at
    // once and shown in Edit7 with the name of this run's minutes file.
    void Button4Click();
    // "Default": the program's folder becomes the output folder; Edit7 shows
    // it with the file name of the day of the click, then SaveDir stores it.
    void Button5Click();
    // The About page's links: the product's web page and a new message to
    // the publisher.
    void Label35Click();
    void Label36Click();

    // Once the window is up: tells the user when the folder of
    // OutputFilePath is on a file system whose locks other computers do not
    // see, unless the user asked not to be told again for that folder.
    void ShowLocalLocksNotice();

    // Fills the Options page from the settings file; returns SaveDir.
    QString LoadSettings();
    // Stores the Options page in the settings file.
    void SaveSettings();

    // True when the user has changed anything on the Details page.
    [[nodiscard]] bool DetailsChanged() const;

    // Creates a notes editor in `parent`; every notes editor of the window is
    // made here.
    QTextEdit* CreateNotesEditor(QWidget* parent);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void CreateDetailsPage();
    void CreateOptionsPage();
    void CreateAboutPage();
    void SetTabOrder();
    void ConnectEvents();

    void FormCreate();
    void FormClose();

    void ShowOptions(const quillery::EditorOptions& options);
    [[nodiscard]] quillery::MinutesContent GatherMinutes() const;
    [[nodiscard]] quillery::EditorOptions GatherOptions() const;
    void CopyCaptionsAndGoals();
    void SetCaption(const QString& lead);
};
