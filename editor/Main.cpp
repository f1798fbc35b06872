#include "Main.h"

#include "Application.h"
#include "BrowseFolder.h"
#include "ClickNotifier.h"
#include "Clock.h"
#include "DatePatterns.h"
#include "DesignedFonts.h"
#include "DesignedPlace.h"
#include "DialogService.h"
#include "ErrorHandler.h"
#include "FileNames.h"
#include "FirstEvent.h"
#include "GroupFrameStyle.h"
#include "LineBreaks.h"
#include "LocalLocksNotice.h"
#include "MinutesListing.h"
#include "NotesTextEdit.h"
#include "OneLineField.h"
#include "OutputFolder.h"
#include "ProgramIcon.h"
#include "ProgramLocation.h"
#include "ShellOpen.h"
#include "SpellingDecorator.h"
#include "UserError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>

using namespace quillery;

namespace {

// Every field of the window holds one line of the minutes or the settings.
QLineEdit* newEdit(QWidget* parent, const char* name, int left, int top, int width, int height = 21)
{
    auto* edit = new QLineEdit(parent);
    keepOnOneLine(*edit);
    return place(edit, name, left, top, width, height);
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height)
{
    return place(new QPushButton(caption, parent), name, left, top, width, height);
}

QGroupBox* newGroup(QWidget* parent, const char* name, const QString& caption, int left, int top,
                    int width, int height)
{
    auto* group = new QGroupBox(caption, parent);
    // Its controls stand at their designed places inside its frame.
    group->setStyle(groupFrameStyle());
    return place(group, name, left, top, width, height);
}

// Labels size themselves to their text, as the design's auto-sized labels do.
// The size comes from the font alone: asking the label for its size hint
// would polish it long before the window is shown.
void setLabelText(QLabel* label, const QString& text)
{
    // The size is measured with the font the label has now, so a font set after this call leaves
    // the old size behind. TextShowMnemonic measures an "&" as the mark of a shortcut key, which
    // is how a label with a buddy shows it.
    label->setText(text);
    const QFontMetrics metrics(label->font());
    label->resize(metrics.size(Qt::TextShowMnemonic, text));
}

QLabel* newLabel(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Captions are the user's own text, never markup.
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    setLabelText(label, text);
    return label;
}

// The name a screen reader gives a field: its label's text without the colon.
QString accessibleNameOf(const QString& labelText)
{
    // Trimmed first, since some captions end in a space after the colon: "Custom 4: " becomes
    // "Custom 4:" and then "Custom 4". A caption without a colon, such as "Sales", passes
    // unchanged.
    QString name = labelText.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

// Ties a caption to its field, which must exist already: the label keeps it as its buddy, and the
// field takes its accessible name from the text. CopyCaptionsAndGoals() later finds the custom
// fields through that buddy. A caller that wants another accessible name sets it after this call.
QLabel* newFieldLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                      QWidget* field)
{
    QLabel* label = newLabel(parent, name, text, left, top);
    label->setBuddy(field);
    field->setAccessibleName(accessibleNameOf(text));
    return label;
}

QLabel* newLink(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    // Made without text at first; the text follows once the font is underlined, so that the label
    // is measured with the font it is shown in.
    QLabel* link = newLabel(parent, name, QString(), left, top);
    // The window's font, underlined.
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(palette);
    link->setCursor(Qt::PointingHandCursor);
    setLabelText(link, text);
    return link;
}

// A notes editor fills its attendee page.
void fillPage(QWidget* page, QWidget* notes)
{
    // The layout lets the editor follow the size the tab widget gives the page, so the editor
    // needs no place of its own. The margins are zero because a layout would otherwise leave a
    // border around it.
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(notes);
}

// The text of a notes editor as it holds it, its paragraphs and line breaks
// as "\n". toPlainText() would also turn every no-break space into a plain
// one, and the minutes keep the characters as they were typed or pasted. A
// picture in a document stands in its text as U+FFFC; the minutes are plain
// text, and a picture leaves nothing in them.
QString notesText(const QTextEdit* notes)
{
    QString text = documentBreaksToLineFeeds(notes->document()->toRawText());
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

// The notes of a notes editor, copied out when the minutes file comes to
// them, so that a long meeting's notes are never all copied at once.
MinutesNotes notesOf(const QTextEdit* notes)
{
    // Only the pointer is captured, so the editor must outlive the returned notes, and text typed
    // before they are fetched is still included.
    return MinutesNotes([notes] { return notesText(notes); });
}

// A tab's caption takes "&" as the mark of its shortcut letter; an
// attendee's name is shown as typed, so each of its "&" is doubled there and
// halved again where the name is read back for the minutes.
QString attendeeCaption(QString name)
{
    return name.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString attendeeName(const QTabWidget& pages, int index)
{
    return pages.tabText(index).replace(QLatin1String("&&"), QLatin1String("&"));
}

// Shared by the two goal fields of the Details page, which CopyCaptionsAndGoals() fills from
// Edit31 and Edit32 of the Options page.
const QString GoalTooltip = QStringLiteral("This value is set in the options window");

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    // exit(), not quit(): quit() would first close the window, and closing
    // stores the options and asks about unsaved minutes, which "Quit/Save"
    // does neither.
    QuitApplication = [] { QCoreApplication::exit(0); };
    setWindowTitle(QStringLiteral("Meeting Minutes"));
    setFont(designedFont(QStringLiteral("MS Sans Serif"), 8));
    setWindowIconOnceDrawn(*this, programIcon(QStringLiteral("quilledit")));
    // A worker loading the dictionary while the window is painted slows the
    // painting, and nothing can be typed before the window is up.
    onFirstDrawingDone(*this, [this] { AddictSpell31.startLoading(); });
    // A box before the window would hide what it is about; and the mount
    // table, read at once, keeps no window waiting.
    onFirstDrawingDone(*this, [this] { runHandler([this] { ShowLocalLocksNotice(); }); });
    setFixedSize(544, 457);
    move(1, 1);

    CreateControls();
    SetTabOrder();
    ConnectEvents();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls()
{
    PageControl1 = place(new QTabWidget(this), "PageControl1", 0, 0, 544, 457);
    PageControl1->setAccessibleName(QStringLiteral("Pages"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    // The pages join the tab widget before they are filled. That gives them their parent and with
    // it the window's font, by which the labels made afterwards measure themselves.
    PageControl1->addTab(TabSheet1, QStringLiteral("Details"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Options"));
    PageControl1->addTab(TabSheet3, QStringLiteral("About"));

    CreateDetailsPage();
    CreateOptionsPage();
    CreateAboutPage();
    PageControl1->setCurrentWidget(TabSheet1);
}

void TForm1::CreateDetailsPage()
{
    QWidget* page = TabSheet1;

    Edit1 = newEdit(page, "Edit1", 46, 3, 216);
    Label2 = newFieldLabel(page, "Label2", QStringLiteral("Topics:"), 5, 11, Edit1);
    Edit2 = newEdit(page, "Edit2", 357, 3, 171);
    Label7 = newFieldLabel(page, "Label7", QStringLiteral("Comments:"), 269, 11, Edit2);
    Edit3 = newEdit(page, "Edit3", 108, 29, 154);
    Label3 = newFieldLabel(page, "Label3", QStringLiteral("Days Accident Free:"), 6, 37, Edit3);
    Edit4 = newEdit(page, "Edit4", 357, 29, 171);
    Label4 = newFieldLabel(page, "Label4", QStringLiteral("Complaints:"), 269, 37, Edit4);

    GroupBox2 = newGroup(page, "GroupBox2", QStringLiteral("Sales"), 7, 54, 138, 65);
    Edit9 = newEdit(GroupBox2, "Edit9", 57, 15, 77);
    Edit9->setToolTip(GoalTooltip);
    Label8 = newFieldLabel(GroupBox2, "Label8", QStringLiteral("Goal:"), 8, 21, Edit9);
    Edit9->setAccessibleName(QStringLiteral("Sales goal"));
    Edit10 = newEdit(GroupBox2, "Edit10", 57, 40, 77);
    Label9 = newFieldLabel(GroupBox2, "Label9", QStringLiteral("Actual:"), 9, 45, Edit10);
    Edit10->setAccessibleName(QStringLiteral("Actual sales"));

    GroupBox3 = newGroup(page, "GroupBox3", QStringLiteral("Production"), 7, 140, 138, 64);
    Edit11 = newEdit(GroupBox3, "Edit11", 57, 14, 76);
    Edit11->setToolTip(GoalTooltip);
    Label10 = newFieldLabel(GroupBox3, "Label10", QStringLiteral("Goal:"), 8, 20, Edit11);
    Edit11->setAccessibleName(QStringLiteral("Production goal"));
    Edit12 = newEdit(GroupBox3, "Edit12", 57, 39, 76);
    Label11 = newFieldLabel(GroupBox3, "Label11", QStringLiteral("Actual:"), 8, 45, Edit12);
    Edit12->setAccessibleName(QStringLiteral("Actual production"));

    GroupBox6 = newGroup(page, "GroupBox6", QStringLiteral("Custom Fields"), 148, 53, 381, 172);
    const int customTops[6] = {16, 40, 64, 88, 112, 136};
    const int labelTops[6] = {20, 44, 69, 93, 118, 142};
    QLineEdit** customEdits[6] = {&Edit24, &Edit25, &Edit26, &Edit27, &Edit28, &Edit29};
    QLabel** customLabels[6] = {&Label26, &Label27, &Label28, &Label29, &Label30, &Label31};
    for (int i = 0; i < 6; ++i) {
        const QByteArray editName = "Edit" + QByteArray::number(24 + i);
        const QByteArray labelName = "Label" + QByteArray::number(26 + i);
        *customEdits[i] = newEdit(GroupBox6, editName.constData(), 112, customTops[i], 257);
        *customLabels[i] =
            newFieldLabel(GroupBox6, labelName.constData(), QString::fromLatin1(labelName), 10,
                          labelTops[i], *customEdits[i]);
    }

    Label34 = newLabel(page, "Label34", QStringLiteral("Meeting Attendee Notes:"), 8, 221);
    PageControl2 = place(new QTabWidget(page), "PageControl2", 8, 236, 283, 144);
    PageControl2->setAccessibleName(QStringLiteral("Meeting Attendee Notes"));
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl2->addTab(TabSheet4, QStringLiteral("Untitled"));
    AddictRichEdit1 = CreateNotesEditor(TabSheet4);
    AddictRichEdit1->setObjectName(QStringLiteral("AddictRichEdit1"));
    fillPage(TabSheet4, AddictRichEdit1);

    GroupBox8 =
        newGroup(page, "GroupBox8", QStringLiteral("Health and Saftey Issues"), 296, 226, 233, 155);
    AddictRichEdit2 = place(CreateNotesEditor(GroupBox8), "AddictRichEdit2", 6, 24, 221, 125);
    AddictRichEdit2->setAccessibleName(QStringLiteral("Health and Saftey Issues"));

    Button2 = newButton(page, "Button2", QStringLiteral("Add Attendee..."), 8, 384, 89, 25);
    Label45 = newLabel(page, "Label45", QStringLiteral("Label45"), 312, 392);
    Button1 = newButton(page, "Button1", QStringLiteral("Quit/Save"), 438, 384, 90, 25);
    StatusBar1 = place(new QStatusBar(page), "StatusBar1", 0, 410, 536, 19);
    StatusBar1->setSizeGripEnabled(false);
}

void TForm1::CreateOptionsPage()
{
    QWidget* page = TabSheet2;

    GroupBox1 = newGroup(page, "GroupBox1", QStringLiteral("General Options"), 3, 6, 516, 78);
    Edit8 = newEdit(GroupBox1, "Edit8", 115, 16, 194);
    Label14 = newFieldLabel(GroupBox1, "Label14", QStringLiteral("Company:"), 8, 23, Edit8);
    Edit7 = newEdit(GroupBox1, "Edit7", 115, 44, 323);
    Label1 =
        newFieldLabel(GroupBox1, "Label1", QStringLiteral("Current Output File:"), 8, 51, Edit7);
    Button4 = newButton(GroupBox1, "Button4", QStringLiteral("..."), 442, 44, 21, 21);
    Button4->setAccessibleName(QStringLiteral("Choose output folder"));
    Button5 = newButton(GroupBox1, "Button5", QStringLiteral("Default"), 467, 44, 42, 21);

    GroupBox7 = newGroup(page, "GroupBox7", QStringLiteral("Custom Feild Setup"), 3, 88, 185, 297);
    Edit19 = newEdit(GroupBox7, "Edit19", 65, 17, 110);
    Label12 = newFieldLabel(GroupBox7, "Label12", QStringLiteral("Custom 1:"), 8, 24, Edit19);
    Edit20 = newEdit(GroupBox7, "Edit20", 65, 42, 110);
    Label13 = newFieldLabel(GroupBox7, "Label13", QStringLiteral("Custom 2:"), 8, 47, Edit20);
    Edit21 = newEdit(GroupBox7, "Edit21", 65, 66, 111);
    Label23 = newFieldLabel(GroupBox7, "Label23", QStringLiteral("Custom 3:"), 8, 70, Edit21);
    Edit22 = newEdit(GroupBox7, "Edit22", 65, 90, 111);
    Label24 = newFieldLabel(GroupBox7, "Label24", QStringLiteral("Custom 4: "), 8, 93, Edit22);
    Edit23 = newEdit(GroupBox7, "Edit23", 65, 113, 111);
    Label25 = newFieldLabel(GroupBox7, "Label25", QStringLiteral("Custom 5:"), 8, 117, Edit23);
    Edit30 = newEdit(GroupBox7, "Edit30", 65, 136, 112);
    Label32 = newFieldLabel(GroupBox7, "Label32", QStringLiteral("Custom 6:"), 8, 140, Edit30);
    Edit19->setText(QStringLiteral("Custom1"));
    Edit20->setText(QStringLiteral("Custom2"));
    Edit21->setText(QStringLiteral("Custom3"));
    Edit22->setText(QStringLiteral("Custom4"));
    Edit23->setText(QStringLiteral("Custom5"));
    Edit30->setText(QStringLiteral("Custom6"));

    Button3 = newButton(page, "Button3", QStringLiteral("Save Options"), 8, 399, 75, 25);

    GroupBox9 = newGroup(page, "GroupBox9", QStringLiteral("Pre-Defined Goals"), 192, 88, 327, 81);
    Edit31 = newEdit(GroupBox9, "Edit31", 119, 13, 106);
    Label37 = newFieldLabel(GroupBox9, "Label37", QStringLiteral("Sales"), 8, 15, Edit31);
    Edit32 = newEdit(GroupBox9, "Edit32", 119, 40, 106);
    Label38 = newFieldLabel(GroupBox9, "Label38", QStringLiteral("Production"), 8, 45, Edit32);

    GroupBox10 = newGroup(page, "GroupBox10", QStringLiteral("Auto-Send Minutes by Email"), 192,
                          171, 326, 254);
    CheckBox1 =
        place(new QCheckBox(QStringLiteral("Enabled"), GroupBox10), "CheckBox1", 9, 15, 97, 17);
    ListBox1 = place(new QListWidget(GroupBox10), "ListBox1", 7, 48, 306, 65);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setSortingEnabled(false);
    Label39 = newFieldLabel(GroupBox10, "Label39", QStringLiteral("Send To:"), 8, 33, ListBox1);
    Button7 = newButton(GroupBox10, "Button7", QStringLiteral("Add..."), 8, 116, 51, 25);
    Button8 = newButton(GroupBox10, "Button8", QStringLiteral("Delete"), 64, 116, 51, 25);
    Edit33 = newEdit(GroupBox10, "Edit33", 72, 149, 241);
    Label40 = newFieldLabel(GroupBox10, "Label40", QStringLiteral("Mail Server: "), 7, 153, Edit33);
    edit34 = newEdit(GroupBox10, "edit34", 72, 177, 241);
    Label41 = newFieldLabel(GroupBox10, "Label41", QStringLiteral("Mail From: "), 8, 181, edit34);
    Edit35 = newEdit(GroupBox10, "Edit35", 8, 221, 305);
    Label42 = newFieldLabel(GroupBox10, "Label42", QStringLiteral("Subject Line:"), 8, 204, Edit35);
}

void TForm1::CreateAboutPage()
{
    QWidget* page = TabSheet3;
    Image1 = place(new QLabel(page), "Image1", 8, 8, 313, 105);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setAccessibleName(QStringLiteral("Quillery"));
    // The logo is stored in the program; the window's library is static, so
    // its resources are registered by hand. Shown at its natural size.
    Q_INIT_RESOURCE(about);
    // Decoded when the page is first shown: the start, which shows another
    // page, then neither decodes it nor loads the JPEG plug-in.
    onFirstEvent(*Image1, QEvent::Show, [label = Image1] {
        label->setPixmap(QPixmap(QStringLiteral(":/about/logo.jpg")));
    });
    Label33 = newLabel(page, "Label33",
                       QStringLiteral("Written by the Quillery team at Harnock Inc."), 8, 120);
    Label35 =
        newLink(page, "Label35", QStringLiteral("Click here for more on the application"), 8, 136);
    Label36 =
        newLink(page, "Label36",
                QStringLiteral("Email  us at %1").arg(QLatin1String(PublisherAddress)), 8, 152);
}

QTextEdit* TForm1::CreateNotesEditor(QWidget* parent)
{
    // Pasted and dropped text comes in plain, as the minutes file gets it.
    auto* editor = new NotesTextEdit(parent);
    // Tab moves on to the next field, as in every other control.
    editor->setTabChangesFocus(true);
    editor->setAccessibleName(QStringLiteral("Attendee notes"));
    // Live spelling, live correction and the spelling menu, all with the
    // window's one spell checker.
    new SpellingDecorator(editor, AddictSpell31);
    return editor;
}

void TForm1::SetTabOrder()
{
    // The order in which Tab visits the controls, independent of the order in which they were
    // created. It starts at the sales goal, not at the topics at the top of the page. A new
    // control has to be entered here as well as created.
    const QList<QWidget*> order = {
        // Details
        Edit9, Edit10, Edit11, Edit12, Edit1, Edit2, Edit3, Edit4, Edit24, Edit25, Edit26, Edit27,
        Edit28, Edit29, PageControl2, AddictRichEdit1, AddictRichEdit2, Button1, Button2,
        // Options
        Edit7, Edit8, Button4, Button5, Edit19, Edit20, Edit21, Edit22, Edit23, Edit30, Button3,
        Edit31, Edit32, ListBox1, Edit33, edit34, Button7, Button8, Edit35, CheckBox1};
    // Each call puts one widget right after its predecessor, so going through the list from the
    // front links the whole chain. The loop starts at 1 because every step looks back at the entry
    // before it.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void TForm1::ConnectEvents()
{
    connectHandler(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connectHandler(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connectHandler(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connectHandler(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
    connectHandler(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connectHandler(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connectHandler(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connectHandler(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connectHandler(new ClickNotifier(Label35), &ClickNotifier::clicked, this,
                   &TForm1::Label35Click);
    connectHandler(new ClickNotifier(Label36), &ClickNotifier::clicked, this,
                   &TForm1::Label36Click);
}

void TForm1::FormCreate()
{
    AttendeeCount = 0;
    SettingsFile = std::make_unique<ProfileFile>(settingsFilePath(programFilePath()));
    const QString saveDir = LoadSettings();
    OutputFilePath = minutesPathFromSaveDir(saveDir, programFolder(), currentDateTime().date());
    Edit7->setEnabled(false);
    Edit7->setText(OutputFilePath);
    CopyCaptionsAndGoals();
    SetCaption(QStringLiteral("Create Meeting Minutes for "));
}

void TForm1::ShowLocalLocksNotice()
{
    const std::optional<LocalLocksNotice> notice =
        LocalLocksNotice::forFolder(folderPart(OutputFilePath));
    if (!notice)
        return;
    const bool ticked =
        dialogs().showMessageWithCheckBox(MessageKind::Information, applicationTitle(),
                                          notice->text(), LocalLocksNotice::checkBoxText());
    // The box had the keyboard; without a window manager nothing would get
    // it back.
    activateWindow();
    if (ticked)
        notice->silence();
}

QString TForm1::LoadSettings()
{
    // One read of the file serves the options and the output folder.
    const ProfileDocument settings = SettingsFile->snapshot();
    ShowOptions(readEditorOptions(settings));
    // The program's own folder is handed over as the fallback for the output folder.
    return readSaveDir(settings, programFolder());
}

void TForm1::SaveSettings()
{
    writeEditorOptions(*SettingsFile, GatherOptions());
}

// Puts the options into the Options page, the reverse of GatherOptions(). A control added to one
// of the two has to be added to the other, or saving the options would lose its value.
void TForm1::ShowOptions(const EditorOptions& options)
{
    Edit8->setText(options.company);
    // The position in this table is the number of the custom field, the same as in
    // GatherOptions(). It has six entries, so customCaptions must not hold more.
    QLineEdit* const captions[6] = {Edit19, Edit20, Edit21, Edit22, Edit23, Edit30};
    for (size_t i = 0; i < options.customCaptions.size(); ++i)
        captions[i]->setText(options.customCaptions[i]);
    Edit31->setText(options.goalSales);
    Edit32->setText(options.goalProd);
    CheckBox1->setChecked(options.autoEmail);
    // setChecked() does not emit clicked(), so the handler is called by hand to bring Label45 and
    // the mail controls in line with the loaded state.
    CheckBox1Click();
    Edit33->setText(options.hostAddress);
    edit34->setText(options.emailFrom);
    Edit35->setText(options.emailSubject);
    // The recipients are appended to what the list holds, so this counts on an empty list, as it
    // is at start-up.
    ListBox1->addItems(options.recipients);
}

// Collects what the Options page shows, stored or not. The mail controls are read even while they
// are disabled, so switching automatic mailing off and saving does not lose the server, the sender
// or the recipients.
EditorOptions TForm1::GatherOptions() const
{
    EditorOptions options;
    options.company = Edit8->text();
    const QLineEdit* const captions[6] = {Edit19, Edit20, Edit21, Edit22, Edit23, Edit30};
    for (size_t i = 0; i < options.customCaptions.size(); ++i)
        options.customCaptions[i] = captions[i]->text();
    options.goalSales = Edit31->text();
    options.goalProd = Edit32->text();
    options.autoEmail = CheckBox1->isChecked();
    options.hostAddress = Edit33->text();
    options.emailFrom = edit34->text();
    options.emailSubject = Edit35->text();
    for (int i = 0; i < ListBox1->count(); ++i)
        options.recipients.append(ListBox1->item(i)->text());
    return options;
}

void TForm1::CopyCaptionsAndGoals()
{
    // Pairs each caption label on the Details page with the option that names it: the text of
    // Edit19 goes to Label26, and so on to Edit30 and Label31.
    const std::pair<QLabel*, QLineEdit*> captions[6] = {{Label26, Edit19}, {Label27, Edit20},
                                                        {Label28, Edit21}, {Label29, Edit22},
                                                        {Label30, Edit23}, {Label31, Edit30}};
    for (const auto& [label, option] : captions) {
        setLabelText(label, option->text());
        // The buddy is the entry field that newFieldLabel() tied to this label, so a screen reader
        // announces the field by its new caption as well.
        label->buddy()->setAccessibleName(accessibleNameOf(option->text()));
    }
    // Anything typed over the goals on the Details page is replaced. setText() also clears the
    // modified mark of a QLineEdit, so goals filled in here do not make DetailsChanged() report
    // unsaved minutes.
    Edit9->setText(Edit31->text());
    Edit11->setText(Edit32->text());
}

void TForm1::SetCaption(const QString& lead)
{
    setWindowTitle(lead + formatLongDate(currentDateTime().date()) + QStringLiteral(" - ") +
                   readCompany(*SettingsFile));
}

void TForm1::Button1Click()
{
    // A file that cannot be written for its path alone is refused first, so
    // that no mail goes out for a save that is bound to fail, and again at
    // each retry.
    checkMinutesPath(OutputFilePath);
    if (CheckBox1->isChecked())
        MailNewestMinutes();
    const MinutesSaveResult saved = saveMinutes(OutputFilePath, GatherMinutes());
    // The readers' comments are then in the old file alone: the keeper hears
    // of it before the program ends, and where to find them.
    if (saved.commentsNotCarried) {
        showInformation(QStringLiteral("The readers' comments could not be told apart from the "
                                       "minutes. The old file is kept as %1.")
                            .arg(QDir::toNativeSeparators(displayFileName(saved.backup))));
    }
    QuitApplication();
}

MinutesContent TForm1::GatherMinutes() const
{
    MinutesContent minutes;
    minutes.company = readCompany(*SettingsFile);
    const QDateTime now = currentDateTime();
    minutes.date = formatLongDate(now.date());
    minutes.time = formatLongTime(now.time());
    minutes.topics = Edit1->text();
    minutes.daysAccidentFree = Edit3->text();
    minutes.complaints = Edit4->text();
    minutes.oldestPastDue = Edit2->text();
    const std::pair<const QLabel*, const QLineEdit*> custom[6] = {
        {Label26, Edit24}, {Label27, Edit25}, {Label28, Edit26},
        {Label29, Edit27}, {Label30, Edit28}, {Label31, Edit29}};
    for (size_t i = 0; i < minutes.customFields.size(); ++i)
        minutes.customFields[i] = {custom[i].first->text(), custom[i].second->text()};
    minutes.salesGoal = Edit9->text();
    minutes.salesActual = Edit10->text();
    minutes.productionGoal = Edit11->text();
    minutes.productionActual = Edit12->text();
    minutes.attendees.push_back({attendeeName(*PageControl2, 0), notesOf(AddictRichEdit1)});
    for (int i = 0; i < AttendeeCount; ++i) {
        minutes.attendees.push_back(
            {attendeeName(*PageControl2, PageControl2->indexOf(AttendeePages[i])),
             notesOf(AttendeeEditors[i])});
    }
    minutes.safetyNotes = notesOf(AddictRichEdit2);
    return minutes;
}

void TForm1::Button2Click()
{
    const QString unnamed = QStringLiteral("Untitled");
    const bool firstUnnamed = attendeeName(*PageControl2, 0) == unnamed;
    if (!firstUnnamed && AttendeeCount == AttendeeSlots) {
        showNotice(QStringLiteral("No more attendees can be added."));
        return;
    }
    const QString name = dialogs().inputBox(QStringLiteral("Question"),
                                            QStringLiteral("Please Enter a Name"), QString());
    if (firstUnnamed) {
        PageControl2->setTabText(0, attendeeCaption(name));
        return;
    }
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("AttendeePage%1").arg(AttendeeCount + 1));
    QTextEdit* notes = CreateNotesEditor(page);
    fillPage(page, notes);
    PageControl2->addTab(page, attendeeCaption(name));
    AttendeePages[size_t(AttendeeCount)] = page;
    AttendeeEditors[size_t(AttendeeCount)] = notes;
    ++AttendeeCount;
}

void TForm1::MailNewestMinutes()
{
    MinutesMailRequest request;
    // The folder that "Current Output File:" shows now, which "..." may have
    // changed since start-up, and the list as it stands, saved or not.
    request.folder = folderPart(Edit7->text());
    for (int i = 0; i < ListBox1->count(); ++i)
        request.recipients.append(ListBox1->item(i)->text());
    const MailStepUi ui{[this](const QString& sOut) { WinshoeSMTP1Status(sOut); },
                        [](const QString& prompt) {
                            return dialogs().passwordBox(QStringLiteral("Question"), prompt);
                        }};
    WinshoeSMTP1.mailNewestMinutes(*SettingsFile, request, ui);
}

void TForm1::WinshoeSMTP1Status(const QString& sOut)
{
    // Called from within a running send, not from the event loop.
    StatusBar1->showMessage(sOut);
    // The send holds the GUI thread until it ends, so the text is painted
    // now rather than when the event loop would get to it.
    StatusBar1->repaint();
}

void TForm1::Button7Click()
{
    ListBox1->addItem(dialogs().inputBox(
        QStringLiteral("Question"), QStringLiteral("Please Enter an Email address"), QString()));
}

void TForm1::Button8Click()
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    delete selected.first();
    // Qt would select the next line; the list keeps none selected, so that a
    // second press deletes nothing more.
    ListBox1->clearSelection();
}

void TForm1::Button4Click()
{
    // On Cancel the function returns before anything is stored or shown, and the folder in force
    // stays.
    TBrowseForFolderDialog chooser;
    chooser.Title = QStringLiteral("Please select a folder");
    if (!chooser.Execute())
        return;
    const QString saveDir = saveDirFor(chooser.Folder());
    // The setting first: when it cannot be stored, Edit7 keeps showing the
    // folder that is in force.
    writeSaveDir(*SettingsFile, saveDir);
    // Only the folder part changes; the file name remains the one formed at start-up.
    Edit7->setText(saveDir + fileNamePart(OutputFilePath));
}

// Returns to the program's own folder, the same one LoadSettings() falls back on, and stores it at
// once without waiting for "Save Options".
void TForm1::Button5Click()
{
    const QString folder = programFolder();
    Edit7->setText(minutesPathFor(folder, currentDateTime().date()));
    writeSaveDir(*SettingsFile, folder);
}

void TForm1::Label35Click()
{
    ShellOpen(QString::fromLatin1(ProductWebPage));
}

void TForm1::Label36Click()
{
    // The "mailto:" scheme makes the desktop open its mail program with the address filled in.
    ShellOpen(QStringLiteral("mailto:") + QString::fromLatin1(PublisherAddress));
}

// Stores the options and brings the rest of the window up to date. Saving comes first because
// SetCaption() reads the company back from the file; if it throws, captions, goals and title stay
// as they were. FormClose() runs the same steps.
void TForm1::Button3Click()
{
    SaveSettings();
    CopyCaptionsAndGoals();
    SetCaption(QStringLiteral("Create Morning Minutes for "));
}

// Shows whether automatic mailing is on and enables the mail controls to match. ShowOptions() also
// calls it directly when the options are loaded.
void TForm1::CheckBox1Click()
{
    const bool enabled = CheckBox1->isChecked();
    setLabelText(Label45, enabled ? QStringLiteral("AutoEmail is Enabled")
                                  : QStringLiteral("AutoEmail is Disabled"));
    // Disabling leaves the contents alone, so switching mailing back on brings the earlier entries
    // into use again.
    for (QWidget* control : {static_cast<QWidget*>(ListBox1), static_cast<QWidget*>(Button7),
                             static_cast<QWidget*>(Button8), static_cast<QWidget*>(Edit33),
                             static_cast<QWidget*>(edit34), static_cast<QWidget*>(Edit35)})
        control->setEnabled(enabled);
}

bool TForm1::DetailsChanged() const
{
    if (AttendeeCount > 0 || attendeeName(*PageControl2, 0) != QLatin1String("Untitled"))
        return true;
    for (const QLineEdit* edit : TabSheet1->findChildren<QLineEdit*>()) {
        if (edit->isModified())
            return true;
    }
    for (const QTextEdit* notes : TabSheet1->findChildren<QTextEdit*>()) {
        if (notes->document()->isModified())
            return true;
    }
    return false;
}

void TForm1::FormClose()
{
    // If saving throws, the reset below is not reached, so SettingsFile stays usable for a window
    // that remains open.
    Button3Click();
    SettingsFile.reset();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The window stays open unless the close goes through: a refused question
    // keeps it, and so does an error while saving the options unless the
    // user then chooses to close without them.
    event->ignore();
    if (!SettingsFile) {
        event->accept();
        return;
    }
    if (DetailsChanged() &&
        !dialogs().askYesNo(
            applicationTitle(),
            QStringLiteral("The minutes have not been saved. Close without saving them?")))
        return;
    if (runHandler([this] { FormClose(); })) {
        event->accept();
        return;
    }
    // The error is shown; where the settings file can never be written (a
    // folder of a system-wide install), the user must still be able to go.
    if (dialogs().askYesNo(
            applicationTitle(),
            QStringLiteral("The options could not be saved. Close without saving them?"))) {
        SettingsFile.reset();
        event->accept();
    }
}
