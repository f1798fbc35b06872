// The editor's options saved into whatever settings file is there: every
// option reads back as the settings file stores a value (or as it stood,
// where it already read as the value saved), the recipients in their order
// and nothing else among them, SaveDir as it was; and saving the same
// options again, or the options as they read back, leaves the file byte for
// byte as the first save left it.
//
// The input is one byte of flags, then the options' values separated by
// "|", optionally followed by a line "--8<--" and the settings file's bytes
// (an empty file is absent). The values are the company, the six custom
// captions, the sales and production goals, the mail server, the sender,
// the subject, then the recipients, one each. Flags:
//   bit 0     the values' bytes are Windows-1252, else UTF-8
//   bit 1     the automatic e-mail is off
//   bits 2-3  each value is repeated 1, 2, 16 or 256 times (to pass the
//             longest value a settings file holds)

#include "EditorOptions.h"
#include "FuzzSupport.h"
#include "ProfileFile.h"
#include "UserError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace quillery;
using namespace quillery::fuzz;

namespace {

constexpr QByteArrayView Separator = "\n--8<--\n";
constexpr qsizetype MaxValues = 40;
constexpr qsizetype MaxValueLength = 3000;

const QString Options = QString::fromLatin1(OptionsSection);
const QString Absent = QStringLiteral("<absent>");

// The keys of [Options] in the order of EditorOptions' text fields.
const QStringList OptionKeys = {
    QStringLiteral("Company"),      QStringLiteral("Custom1Value"), QStringLiteral("Custom2Value"),
    QStringLiteral("Custom3Value"), QStringLiteral("Custom4Value"), QStringLiteral("Custom5Value"),
    QStringLiteral("Custom6Value"), QStringLiteral("GoalSales"),    QStringLiteral("GoalProd"),
    QStringLiteral("HostAddress"),  QStringLiteral("EmailFrom"),    QStringLiteral("EmailSubject"),
};

[[nodiscard]] std::vector<QString*> textFields(EditorOptions& o)
{
    std::vector<QString*> fields{&o.company};
    for (QString& caption : o.customCaptions)
        fields.push_back(&caption);
    for (QString* field :
         {&o.goalSales, &o.goalProd, &o.hostAddress, &o.emailFrom, &o.emailSubject})
        fields.push_back(field);
    return fields;
}

[[nodiscard]] EditorOptions optionsOf(std::uint8_t flags, QByteArrayView spec)
{
    const int repeat = QList<int>{1, 2, 16, 256}.at((flags >> 2) & 3);
    QStringList values;
    for (const QByteArray& value : spec.toByteArray().split('|').mid(0, MaxValues)) {
        const QString text = (flags & 1) != 0 ? fromWindows1252(value) : QString::fromUtf8(value);
        values.append(text.repeated(repeat).left(MaxValueLength));
    }
    EditorOptions options;
    options.autoEmail = (flags & 2) == 0;
    std::vector<QString*> fields = textFields(options);
    qsizetype i = 0;
    for (QString* field : fields) {
        if (i < values.size())
            *field = values[i++];
    }
    options.recipients = values.mid(i);
    return options;
}

void save(ProfileFile& file, const EditorOptions& options)
{
    try {
        writeEditorOptions(file, options);
    } catch (const UserError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        FUZZ_FAIL("a settings file in a scratch folder could not be written");
    }
}

void checkReadsAsStored(const QString& what, const QString& read, const QString& expected)
{
    if (readsAsStoredSettingsValue(read, expected))
        return;
    std::fprintf(stderr, "%s: expected \"%s\", read \"%s\"\n", qPrintable(what),
                 qPrintable(expected), qPrintable(read));
    FUZZ_FAIL("an option does not read back as stored");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArrayView spec = input;
    QByteArray bytes;
    if (const qsizetype end = input.indexOf(Separator); end >= 0) {
        spec = input.first(end);
        bytes = input.sliced(end + Separator.size()).toByteArray();
    }
    EditorOptions options = optionsOf(data[0], spec);

    const QString path = scratchFolder() + QStringLiteral("/quilledit.INI");
    QFile::remove(path);
    if (!bytes.isEmpty())
        writeScratchFile(path, bytes);
    ProfileFile file(path);
    QStringList before;
    for (const QString& key : OptionKeys)
        before.append(file.readString(Options, key, Absent));
    const QString saveDir = readSaveDir(file, Absent);

    save(file, options);
    const QByteArray written = readScratchFile(path);
    const EditorOptions read = readEditorOptions(file);

    EditorOptions copy = read;
    const std::vector<QString*> readFields = textFields(copy);
    const std::vector<QString*> savedFields = textFields(options);
    for (std::size_t i = 0; i < savedFields.size(); ++i) {
        const QString& value = *savedFields[i];
        checkReadsAsStored(OptionKeys[qsizetype(i)], *readFields[i],
                           before[qsizetype(i)] == value ? value : storedSettingsValue(value));
    }
    FUZZ_CHECK(read.autoEmail == options.autoEmail);
    FUZZ_CHECK(read.recipients.size() == options.recipients.size());
    for (qsizetype i = 0; i < options.recipients.size(); ++i)
        checkReadsAsStored(QStringLiteral("recipient %1").arg(i), read.recipients[i],
                           storedSettingsValue(options.recipients[i]));
    FUZZ_CHECK(readSaveDir(file, Absent) == saveDir);

    // A second save of the same options changes nothing; nor does one of
    // what they read back as, where the recipients, which a save writes
    // anew, were in the form that a settings file stores.
    save(file, options);
    FUZZ_CHECK(readScratchFile(path) == written);
    if (read.recipients == options.recipients) {
        save(file, read);
        FUZZ_CHECK(readScratchFile(path) == written);
    }
    return 0;
}
