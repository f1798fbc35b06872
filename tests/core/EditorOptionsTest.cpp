/*
 * Checks how the settings file is named after the program, read into options with defaults for
 * what is absent, and written back. The tests that need a file give it a folder or tmpfs of their
 * own, wrap its path in a ProfileFile and go through readEditorOptions() and writeEditorOptions().
 * Saves are judged by the bytes on the disk, which settle key order, line ends and encoding, and
 * by reading the options again. A save that fails has to surface as a UserError naming the path.
 */
#include "EditorOptions.h"
#include "TempDir.h"
#include "Tmpfs.h"
#include "UserError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillery;

TEST(SettingsFilePath, ReplacesAThreeLetterExtensionOrAppendsOne)
{
    EXPECT_EQ(settingsFilePath(QStringLiteral("C:\\Tools\\quilledit.exe")),
              QStringLiteral("C:\\Tools\\quilledit.INI"));
    EXPECT_EQ(settingsFilePath(QStringLiteral("/opt/quillery/quilledit")),
              QStringLiteral("/opt/quillery/quilledit.INI"));
    // The dot in the folder name "v1.2" must not be taken for the start of an extension: the last
    // part of the path has none, so ".INI" is appended to the whole of it.
    EXPECT_EQ(settingsFilePath(QStringLiteral("/opt/v1.2/quilledit")),
              QStringLiteral("/opt/v1.2/quilledit.INI"));
}

TEST(EditorOptions, AbsentFileGivesTheDefaultsAndIsNotCreated)
{
    const test::TempDir dir;
    // Nothing has been written to the folder yet, so the ProfileFile stands for a path without a
    // file.
    const ProfileFile file(dir.file(QStringLiteral("quilledit.INI")));

    const EditorOptions options = readEditorOptions(file);
    EXPECT_EQ(options.company, QStringLiteral("Harnock"));
    // The array counts from 0 and the captions from 1: entry 0 is "Custom1", entry 5 is "Custom6".
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(options.customCaptions[i], QStringLiteral("Custom%1").arg(i + 1));
    EXPECT_EQ(options.goalSales, QStringLiteral("10,000"));
    EXPECT_EQ(options.goalProd, QStringLiteral("13,500"));
    EXPECT_TRUE(options.autoEmail);
    EXPECT_EQ(options.hostAddress, QStringLiteral("minutes@harnock.example"));
    EXPECT_EQ(options.emailFrom, QStringLiteral("minutes@harnock.example"));
    EXPECT_EQ(options.emailSubject, QStringLiteral("Minutes Email"));
    EXPECT_TRUE(options.recipients.isEmpty());
    // The save folder is no member of the options. It is read by a call of its own, which hands
    // back the caller's default when the key is absent.
    EXPECT_EQ(readSaveDir(file, QStringLiteral("/opt/quillery/")),
              QStringLiteral("/opt/quillery/"));
    // This comes after both reads, since it is reading that must not bring the file into being.
    EXPECT_FALSE(QFile::exists(file.path()));
}

TEST(EditorOptions, OnlyExactlyFalseTurnsTheAutomaticEmailOff)
{
    const test::TempDir dir;
    // Letter case counts but blanks around the value do not: "False" leaves the email on, " false
    // " turns it off. Any other text, the empty value included, means on, which agrees with the
    // default for an absent key.
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"false", false}, {"False", true}, {"FALSE", true}, {"0", true},
                 {"no", true},     {"", true},      {"true", true},  {" false ", false}};
    for (const auto& c : cases) {
        // Each case overwrites the same file, and the read below goes through a new ProfileFile,
        // so no case sees the value of the one before.
        const QString path = dir.write(QStringLiteral("quilledit.INI"),
                                       QByteArray("[Options]\r\nAutoEmail=") + c.value + "\r\n");
        EXPECT_EQ(readEditorOptions(ProfileFile(path)).autoEmail, c.on) << '"' << c.value << '"';
    }
}

TEST(EditorOptions, RecipientsAreTheKeysTheSectionReallyHolds)
{
    const test::TempDir dir;
    // Keys that are numbers sort by value, not as text: 2, 0, 10, 1 in the file come out as 0, 1,
    // 2, 10, where a text sort would put 10 before 2. The keys must be listed from the section
    // rather than counted up from 0, or the gap at 1 in the second case would end the list early
    // or add an entry.
    const struct {
        const char* name;
        QByteArray emails;
        QStringList recipients;
    } cases[] = {
        {"numeric keys in numeric order, whatever the file order",
         "2=c@x\r\n0=a@x\r\n10=k@x\r\n1=b@x\r\n",
         {"a@x", "b@x", "c@x", "k@x"}},
        {"a gap loses nothing", "0=a@x\r\n2=c@x\r\n", {"a@x", "c@x"}},
        {"keys that are no numbers follow in file order",
         "zeta=z@x\r\n0=a@x\r\nalpha=y@x\r\n",
         {"a@x", "z@x", "y@x"}},
        {"an empty value is an empty entry", "0=a@x\r\n1=\r\n2=c@x\r\n", {"a@x", "", "c@x"}},
        {"a duplicate key counts once, its first value", "0=a@x\r\n0=again@x\r\n", {"a@x"}},
    };
    for (const auto& c : cases) {
        // The [Options] section in front shows that its keys do not leak into the recipients: "X"
        // appears in no expected list.
        const QString path = dir.write(QStringLiteral("quilledit.INI"),
                                       "[Options]\r\nCompany=X\r\n[Emails]\r\n" + c.emails);
        const QStringList recipients = readEditorOptions(ProfileFile(path)).recipients;
        EXPECT_EQ(recipients, c.recipients) << c.name;
        // The comparison above already rules this text out; the separate check names the mistake
        // when an absent key was asked for and its fallback text taken for a recipient.
        EXPECT_FALSE(recipients.contains(QStringLiteral("Value not read"))) << c.name;
    }
}

TEST(EditorOptions, SaveWritesEveryOptionButSaveDirAndRenumbersTheRecipients)
{
    const test::TempDir dir;
    // The file starts with SaveDir alone and five recipients. SaveDir must survive although the
    // options do not carry it, and keys 3 and 4 must go when three recipients are saved, so
    // overwriting keys 0 to 2 would not be enough.
    const QString path = dir.write(QStringLiteral("quilledit.INI"),
                                   "[Options]\r\nSaveDir=/srv/minutes/\r\n"
                                   "[Emails]\r\n0=a@x\r\n1=b@x\r\n2=c@x\r\n3=d@x\r\n4=e@x\r\n");
    ProfileFile file(path);
    EditorOptions options = readEditorOptions(file);
    options.company = QStringLiteral("Acme Ltd");
    options.autoEmail = false;
    // The null string in the middle is a recipient too. It is saved as "1=" and keeps its place,
    // so the third one stays at key 2.
    options.recipients = QStringList{QStringLiteral("x@y"), QString(), QStringLiteral("z@y")};
    writeEditorOptions(file, options);

    // The whole file is compared, so the order of the keys counts as well: SaveDir keeps its
    // place, the options that were absent follow it, and the recipients come last after an empty
    // line.
    EXPECT_EQ(
        test::readBytes(path),
        QByteArray("[Options]\r\nSaveDir=/srv/minutes/\r\nCompany=Acme Ltd\r\n"
                   "Custom1Value=Custom1\r\nCustom2Value=Custom2\r\nCustom3Value=Custom3\r\n"
                   "Custom4Value=Custom4\r\nCustom5Value=Custom5\r\nCustom6Value=Custom6\r\n"
                   "GoalSales=10,000\r\nGoalProd=13,500\r\nAutoEmail=false\r\n"
                   "HostAddress=minutes@harnock.example\r\nEmailFrom=minutes@harnock.example\r\n"
                   "EmailSubject=Minutes Email\r\n"
                   "\r\n[Emails]\r\n0=x@y\r\n1=\r\n2=z@y\r\n"));

    // What was saved reads back as it was shown.
    const EditorOptions again = readEditorOptions(file);
    // The null string that was saved comes back as an empty one; QString compares the two as
    // equal.
    EXPECT_EQ(again.recipients, options.recipients);
    EXPECT_EQ(again.company, options.company);
    EXPECT_FALSE(again.autoEmail);
}

TEST(EditorOptions, AnEmptyRecipientListLeavesNoSectionAndBlanksAreDropped)
{
    const test::TempDir dir;
    // The recipient in the file makes sure there is a section for the save to remove.
    const QString path = dir.write(QStringLiteral("quilledit.INI"), "[Emails]\r\n0=a@x\r\n");
    ProfileFile file(path);
    EditorOptions options = readEditorOptions(file);
    options.recipients.clear();
    options.company = QStringLiteral("  Acme Ltd  ");
    writeEditorOptions(file, options);

    EXPECT_FALSE(test::readBytes(path).contains("[Emails]"));
    // The two blanks on each side of the company are gone once it has been saved and read; the
    // test leaves open which of the two steps drops them.
    EXPECT_EQ(readCompany(file), QStringLiteral("Acme Ltd"));
}

TEST(EditorOptions, AFolderInTheSettingsFilesPlaceRefusesTheSave)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("quilledit.INI"));
    ASSERT_TRUE(QDir().mkdir(path)) << "a folder in the settings file's place refuses every write";
    ProfileFile file(path);
    try {
        writeEditorOptions(file, readEditorOptions(file));
        // FAIL() records the failure and returns from the test; by default it throws nothing, so
        // the handler below does not take it for the expected error.
        FAIL() << "the save should have failed";
    } catch (const UserError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unable to write to ") + path);
    }
}

TEST(EditorOptions, ASaveThatTheDiskCannotHoldWritesNoKeyAtAll)
{
    // Room for the options alone, not for them with the recipients.
    test::Tmpfs disk(QStringLiteral("size=64k"));
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The old company is the witness: had the options been written before the recipients failed,
    // "New" would stand here.
    const QByteArray before = "[Options]\r\nCompany=Old\r\n";
    const QString path = disk.file(QStringLiteral("quilledit.INI"));
    test::writeBytes(path, before);
    ProfileFile file(path);
    EditorOptions options = readEditorOptions(file);
    options.company = QStringLiteral("New");
    // The recipients' lines alone come to 93,780 bytes: 26 bytes each for keys 0 to 9, 28 up to
    // 99, 30 up to 999 and 32 up to 2999, line ends included. The disk holds 65,536.
    for (int i = 0; i < 3000; ++i)
        options.recipients.append(QStringLiteral("recipient%1@example.com").arg(i));

    try {
        writeEditorOptions(file, options);
        FAIL() << "the save should have failed";
    } catch (const UserError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unable to write to ") + path);
    }
    // The options and the recipients must reach the disk as one write or not at all.
    EXPECT_EQ(test::readBytes(path), before);
    // QDir::Hidden is needed to see a temporary file whose name starts with a dot.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("quilledit.INI")});
}

namespace {

// `text` in the bytes of a settings file of `form`: the encodings that
// settings files come in from other machines and editors.
enum class Form { Windows1252, Utf8, Utf8WithMark, Utf16Le, Utf16Be };

// Builds both the file a test starts from and the bytes it expects, so one text can be checked in
// each encoding.
QByteArray fileBytes(const QString& text, Form form)
{
    switch (form) {
    case Form::Windows1252:
        return encodeText(text, TextEncoding::Windows1252);
    case Form::Utf8:
        return text.toUtf8();
    case Form::Utf8WithMark:
        return "\xef\xbb\xbf" + text.toUtf8();
    case Form::Utf16Le:
    case Form::Utf16Be: {
        const bool big = form == Form::Utf16Be;
        // Neither mark holds a zero byte, so making the array from a C string keeps both of its
        // bytes.
        QByteArray bytes = big ? "\xfe\xff" : "\xff\xfe";
        // This walks UTF-16 units, so a character beyond U+FFFF would pass as its two surrogates.
        // "ü" (U+00FC) becomes FC 00 little-endian and 00 FC big-endian.
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xff);
            bytes += big ? high : low;
            bytes += big ? low : high;
        }
        return bytes;
    }
    }
    // Reached only by a value outside the enumeration; each named form has returned by now.
    return {};
}

} // namespace

TEST(EditorOptions, ASaveKeepsEveryCharacterInTheFilesEncodingOrInUtf8AndTwoSavesAgree)
{
    // As the Windows program leaves it: the only bytes of Windows-1252 are
    // in a recipient that the save erases and writes again.
    const QString before = QStringLiteral("[Options]\r\nCompany=Acme\r\nAutoEmail=false\r\n"
                                          "SaveDir=/srv/minutes/\r\n\r\n"
                                          "[Emails]\r\n0=j\u00fcrgen@x\r\n1=b@x\r\n");
    const QString company = QStringLiteral("\u0141\u00f3d\u017a Caf\u00e9 \u2615");
    // Keys already in the file keep their places and take the new values, the absent ones are
    // added at the end of [Options], and [Emails] is written anew behind an empty line.
    const QString after =
        QStringLiteral(
            "[Options]\r\nCompany=%1\r\nAutoEmail=false\r\nSaveDir=/srv/minutes/\r\n"
            "Custom1Value=Custom1\r\nCustom2Value=Custom2\r\nCustom3Value=Custom3\r\n"
            "Custom4Value=Custom4\r\nCustom5Value=Custom5\r\nCustom6Value=Custom6\r\n"
            "GoalSales=10,000\r\nGoalProd=13,500\r\n"
            "HostAddress=minutes@harnock.example\r\nEmailFrom=minutes@harnock.example\r\n"
            "EmailSubject=\u2615 Minutes\r\n\r\n"
            "[Emails]\r\n0=j\u00fcrgen@x\r\n1=\u0142ucja@x\r\n")
            .arg(company);
    // Only the Windows-1252 file changes its encoding, because "☕" has no byte there. The others
    // can hold it and must keep both their encoding and their mark, or the lack of one.
    const struct {
        const char* name;
        Form before;
        Form after; // the file of a Windows-1252 file that must hold "☕"
    } cases[] = {
        {"Windows-1252", Form::Windows1252, Form::Utf8},
        {"UTF-8", Form::Utf8, Form::Utf8},
        {"UTF-8 with a byte-order mark", Form::Utf8WithMark, Form::Utf8WithMark},
        {"UTF-16 little-endian", Form::Utf16Le, Form::Utf16Le},
        {"UTF-16 big-endian", Form::Utf16Be, Form::Utf16Be},
    };
    for (const auto& c : cases) {
        const test::TempDir dir;
        const QString path =
            dir.write(QStringLiteral("quilledit.INI"), fileBytes(before, c.before));
        ProfileFile file(path);
        EditorOptions options = readEditorOptions(file);
        EXPECT_FALSE(options.autoEmail) << c.name;
        EXPECT_EQ(options.recipients,
                  (QStringList{QStringLiteral("j\u00fcrgen@x"), QStringLiteral("b@x")}))
            << c.name;
        EXPECT_EQ(readSaveDir(file, QStringLiteral("/opt/")), QStringLiteral("/srv/minutes/"))
            << c.name;

        options.company = company;
        options.emailSubject = QStringLiteral("\u2615 Minutes");
        // Only the second recipient changes. The first keeps its "ü" through the save, which in
        // the Windows-1252 case means going from the byte FC to C3 BC.
        options.recipients[1] = QStringLiteral("\u0142ucja@x");
        writeEditorOptions(file, options);
        const QByteArray saved = test::readBytes(path);
        EXPECT_EQ(saved, fileBytes(after, c.after)) << c.name;
        EXPECT_EQ(readCompany(file), company) << c.name;

        // A round trip must settle at once: a second byte-order mark, another empty line before
        // [Emails] or text encoded twice would show here.
        writeEditorOptions(file, readEditorOptions(file));
        EXPECT_EQ(test::readBytes(path), saved) << c.name << ": a second save of the same options";
    }
}

TEST(EditorOptions, AWindows1252FileStaysOneWhileItCanHoldEveryCharacter)
{
    const test::TempDir dir;
    // The byte FC cannot occur in UTF-8, so this file can only be read as Windows-1252.
    const QString path = dir.write(QStringLiteral("quilledit.INI"),
                                   "[Options]\r\nCompany=M\xfcller\r\n\r\n[Emails]\r\n0=a@x\r\n");
    ProfileFile file(path);
    EditorOptions options = readEditorOptions(file);
    // "€" has the byte 80 in Windows-1252 but no place in Latin-1, so it tells the two apart. The
    // save also replaces the file's only byte beyond ASCII, and the encoding must still be kept.
    options.company = QStringLiteral("Caf\u00e9 \u20ac");
    options.recipients = QStringList{QStringLiteral("j\u00fcrgen@x")};
    writeEditorOptions(file, options);
    const QByteArray saved = test::readBytes(path);
    EXPECT_TRUE(saved.contains("Company=Caf\xe9 \x80\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("[Emails]\r\n0=j\xfcrgen@x\r\n")) << saved.toStdString();
}
