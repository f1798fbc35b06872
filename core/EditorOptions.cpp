#include "EditorOptions.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quillery {

namespace {

const QString Options = QString::fromLatin1(OptionsSection);
const QString Emails = QString::fromLatin1(EmailsSection);

QString customKey(size_t index)
{
    return QStringLiteral("Custom%1Value").arg(index + 1);
}

QString customDefault(size_t index)
{
    return QStringLiteral("Custom%1").arg(index + 1);
}

// A key such as "0" or "12": decimal digits only.
bool isNumericKey(const QString& key, qulonglong* number)
{
    if (key.isEmpty() || !std::all_of(key.begin(), key.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return false;
    bool ok = false;
    *number = key.toULongLong(&ok);
    return ok;
}

QStringList readRecipients(const ProfileFile& file)
{
    std::vector<std::pair<qulonglong, QString>> numbered;
    QStringList named;
    for (const QString& key : file.readSectionKeys(Emails)) {
        qulonglong number = 0;
        if (isNumericKey(key, &number))
            numbered.emplace_back(number, key);
        else
            named.append(key);
    }
    // "00" and "0" are the same position; the first in the file keeps it.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    QStringList recipients;
    for (const auto& [number, key] : numbered)
        recipients.append(file.readString(Emails, key, QString()));
    for (const QString& key : std::as_const(named))
        recipients.append(file.readString(Emails, key, QString()));
    return recipients;
}

} // namespace

QString settingsFilePath(const QString& programPath)
{
    const qsizetype dot = programPath.size() - 4;
    const bool hasExtension = dot >= 0 && programPath.at(dot) == QLatin1Char('.')
        && !programPath.mid(dot + 1).contains(QLatin1Char('/'))
        && !programPath.mid(dot + 1).contains(QLatin1Char('\\'));
    if (hasExtension)
        return programPath.left(programPath.size() - 3) + QStringLiteral("INI");
    return programPath + QStringLiteral(".INI");
}

QString readCompany(const ProfileFile& file)
{
    return file.readString(Options, QStringLiteral("Company"), QString::fromLatin1(DefaultCompany));
}

EditorOptions readEditorOptions(const ProfileFile& file)
{
    EditorOptions options;
    options.company = readCompany(file);
    for (size_t i = 0; i < options.customCaptions.size(); ++i)
        options.customCaptions[i] = file.readString(Options, customKey(i), customDefault(i));
    options.goalSales = file.readString(Options, QStringLiteral("GoalSales"), QStringLiteral("10,000"));
    options.goalProd = file.readString(Options, QStringLiteral("GoalProd"), QStringLiteral("13,500"));
    options.autoEmail = file.readString(Options, QStringLiteral("AutoEmail"), QStringLiteral("true"))
        != QLatin1String("false");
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
    return file.readString(Options, QStringLiteral("SaveDir"), programFolder);
}

void writeSaveDir(ProfileFile& file, const QString& folder)
{
    file.writeString(Options, QStringLiteral("SaveDir"), folder);
}

void writeEditorOptions(ProfileFile& file, const EditorOptions& options)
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

    file.eraseSection(Emails);
    for (qsizetype i = 0; i < options.recipients.size(); ++i)
        file.writeString(Emails, QString::number(i), options.recipients.at(i));
}

} // namespace quillery
