/*
 * Translates between the editor's options and string entries in the settings file, supplying a
 * default for each absent entry. The readers that take a ProfileFile pass one snapshot to the
 * ProfileDocument overloads, where the actual lookups happen, so a whole set of options comes from
 * a single state of the file. Writing mirrors this: the full set goes through one update, with the
 * document overload doing the work. The save folder has its own reader and writer, so saving the
 * options leaves it alone.
 */
#include "EditorOptions.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace quillery {

namespace {

// Built during static initialization, so nothing here that uses them may be called from another
// source file's static initializer.
const QString Options = QString::fromLatin1(OptionsSection);
const QString Emails = QString::fromLatin1(EmailsSection);

// Indexes count from 0 but keys from 1: index 0 gives "Custom1Value", index 5 "Custom6Value".
QString customKey(size_t index)
{
    return QStringLiteral("Custom%1Value").arg(index + 1);
}

QString customDefault(size_t index)
{
    return QStringLiteral("Custom%1").arg(index + 1);
}

// A key such as "0" or "12": decimal digits only, of a number that fits.
bool isNumericKey(QStringView key, qulonglong* number)
{
    // Without this test an empty key would pass the loop and count as position 0.
    if (key.isEmpty())
        return false;
    qulonglong value = 0;
    for (const QChar c : key) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        const unsigned digit = c.unicode() - u'0';
        // Tests before multiplying, because unsigned arithmetic would wrap silently. With value
        // 1844674407370955161, a next digit of 5 just fits the 64-bit maximum, while 6 is refused.
        if (value > (std::numeric_limits<qulonglong>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *number = value;
    return true;
}

QString companyIn(const ProfileDocument& file)
{
    return file.readString(Options, QStringLiteral("Company"), QString::fromLatin1(DefaultCompany));
}

QStringList readRecipients(const ProfileDocument& file)
{
    QStringList recipients;
    std::vector<qulonglong> numbers; // of the recipients, which come first
    QStringList named;
    const qsizetype count = file.keyCount(Emails);
    recipients.reserve(count);
    numbers.reserve(std::size_t(count));
    // `numbers` and `recipients` grow together, so the same index means the same entry in both;
    // the sort below depends on it.
    file.forEachEntry(Emails, [&](QStringView key, QString value) {
        qulonglong number = 0;
        if (isNumericKey(key, &number)) {
            numbers.push_back(number);
            recipients.append(std::move(value));
        } else {
            // Digit strings too large for the number type land here too, and so keep file order.
            named.append(std::move(value));
        }
    });
    // A list the editor saved is in order already. "00" and "0" are the same
    // position; the first in the file keeps it.
    if (!std::is_sorted(numbers.begin(), numbers.end())) {
        // Sorts indexes rather than the strings, so both lists stay matched: keys 2, 0, 1 give the
        // order 1, 2, 0. Entries with equal numbers are all kept, in file order.
        std::vector<qsizetype> order(numbers.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return numbers[a] < numbers[b]; });
        QStringList sorted;
        sorted.reserve(recipients.size());
        // Each index occurs once in `order`, so no string is moved from twice.
        for (const qsizetype i : order)
            sorted.append(std::move(recipients[i]));
        recipients = std::move(sorted);
    }
    recipients.append(std::move(named));
    return recipients;
}

} // namespace

QString settingsFilePath(const QString& programPath)
{
    // Where the dot of a three-letter extension would be; negative for paths under four
    // characters. The separator tests keep a folder's dot from counting: "/a.b/c" becomes
    // "/a.b/c.INI".
    const qsizetype dot = programPath.size() - 4;
    const bool hasExtension = dot >= 0 && programPath.at(dot) == QLatin1Char('.') &&
                              !programPath.mid(dot + 1).contains(QLatin1Char('/')) &&
                              !programPath.mid(dot + 1).contains(QLatin1Char('\\'));
    if (hasExtension)
        return programPath.left(programPath.size() - 3) + QStringLiteral("INI");
    return programPath + QStringLiteral(".INI");
}

QString readCompany(const ProfileFile& file)
{
    return companyIn(file.snapshot());
}

EditorOptions readEditorOptions(const ProfileFile& file)
{
    return readEditorOptions(file.snapshot());
}

EditorOptions readEditorOptions(const ProfileDocument& file)
{
    EditorOptions options;
    options.company = companyIn(file);
    for (size_t i = 0; i < options.customCaptions.size(); ++i)
        options.customCaptions[i] = file.readString(Options, customKey(i), customDefault(i));
    options.goalSales =
        file.readString(Options, QStringLiteral("GoalSales"), QStringLiteral("10,000"));
    options.goalProd =
        file.readString(Options, QStringLiteral("GoalProd"), QStringLiteral("13,500"));
    // The comparison is case-sensitive, so "False" or "0" leaves the e-mail on.
    options.autoEmail = file.readString(Options, QStringLiteral("AutoEmail"),
                                        QStringLiteral("true")) != QLatin1String("false");
    const QString publisher = QString::fromLatin1(PublisherAddress);
    options.hostAddress = file.readString(Options, QStringLiteral("HostAddress"), publisher);
    options.emailFrom = file.readString(Options, QStringLiteral("EmailFrom"), publisher);
    options.emailSubject =
        file.readString(Options, QStringLiteral("EmailSubject"), QStringLiteral("Minutes Email"));
    options.recipients = readRecipients(file);
    return options;
}

QString readSaveDir(const ProfileFile& file, const QString& programFolder)
{
    return readSaveDir(file.snapshot(), programFolder);
}

QString readSaveDir(const ProfileDocument& file, const QString& programFolder)
{
    return file.readString(Options, QStringLiteral("SaveDir"), programFolder);
}

void writeSaveDir(ProfileFile& file, const QString& folder)
{
    file.writeString(Options, QStringLiteral("SaveDir"), folder);
}

void writeEditorOptions(ProfileFile& file, const EditorOptions& options)
{
    // The lambda's argument is a ProfileDocument, which selects the other overload; passing `file`
    // instead would recurse.
    file.update([&](ProfileDocument& document) { writeEditorOptions(document, options); });
}

void writeEditorOptions(ProfileDocument& file, const EditorOptions& options)
{
    file.writeString(Options, QStringLiteral("Company"), options.company);
    for (size_t i = 0; i < options.customCaptions.size(); ++i)
        file.writeString(Options, customKey(i), options.customCaptions[i]);
    file.writeString(Options, QStringLiteral("GoalSales"), options.goalSales);
    file.writeString(Options, QStringLiteral("GoalProd"), options.goalProd);
    file.writeString(Options, QStringLiteral("AutoEmail"),
                     options.autoEmail ? QStringLiteral("true") : QStringLiteral("false"));
    file.writeString(Options, QStringLiteral("HostAddress"), options.hostAddress);
    file.writeString(Options, QStringLiteral("EmailFrom"), options.emailFrom);
    file.writeString(Options, QStringLiteral("EmailSubject"), options.emailSubject);

    // Recipients read from named keys are renumbered here: "5" and "boss" come back as "0" and
    // "1".
    file.writeList(Emails, options.recipients);
}

} // namespace quillery
