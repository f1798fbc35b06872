// The editor's save of the day's minutes over whatever day's file is there:
// the readers' comments of the old file (commentsOf) follow the new minutes
// byte for byte, or the old file is kept whole in one new backup beside it;
// either way the viewer reads the new minutes and then the old comments'
// text from the new file, and the folder holds nothing else. Then a comment
// is appended as a reader would, and the day is saved a second time, checked
// alike; a comment that the viewer appended to a file that the editor wrote
// comes along byte for byte, with no backup, wherever the closing heading
// stands once.
//
// The input is one byte of flags, then the minutes' fields, separated by
// "|", up to a line "--8<--", then the comment up to another such line, then
// the bytes of the old day's file (all the rest). Flags:
//   bit 0  there is an old day's file (else the first save makes the file)
//   bit 1  the minutes are saved as finished text, else as their fields
//   bit 2  the comment is appended by the viewer's appendCommentBlock, one
//          line for each line of it, else as its bytes stand
//   bit 3  the fields' bytes are Windows-1252, else UTF-8
// The fields are the company, date, time, topics, first custom caption and
// its value, then attendees' names and notes in turn, the last field the
// health and safety notes.

#include "CommentBlock.h"
#include "FuzzSupport.h"
#include "MinutesFile.h"
#include "MinutesLayout.h"
#include "ReadersComments.h"
#include "TextEncoding.h"
#include "UserError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace quillery;
using namespace quillery::fuzz;

namespace {

constexpr QByteArrayView Separator = "\n--8<--\n";
constexpr qsizetype MaxFields = 24;

struct Request {
    std::uint8_t flags = 0;
    QList<QByteArray> fields;
    QByteArray comment;
    QByteArray oldFile;
};

[[nodiscard]] Request request(const std::uint8_t* data, std::size_t size)
{
    Request r;
    if (size == 0)
        return r;
    r.flags = data[0];
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArrayView rest(input);
    QByteArrayView fields = rest;
    if (const qsizetype end = rest.indexOf(Separator); end >= 0) {
        fields = rest.first(end);
        rest = rest.sliced(end + Separator.size());
        if (const qsizetype commentEnd = rest.indexOf(Separator); commentEnd >= 0) {
            r.comment = rest.first(commentEnd).toByteArray();
            r.oldFile = rest.sliced(commentEnd + Separator.size()).toByteArray();
        } else {
            r.comment = rest.toByteArray();
        }
    }
    r.fields = fields.toByteArray().split('|').mid(0, MaxFields);
    return r;
}

[[nodiscard]] MinutesContent contentOf(const Request& r)
{
    const bool cp1252 = (r.flags & 8) != 0;
    QStringList f;
    for (const QByteArray& field : r.fields)
        f.append(cp1252 ? fromWindows1252(field) : QString::fromUtf8(field));
    const auto field = [&f](qsizetype i) { return i < f.size() ? f[i] : QString(); };
    MinutesContent m;
    m.company = field(0);
    m.date = field(1);
    m.time = field(2);
    m.topics = field(3);
    m.daysAccidentFree = QStringLiteral("12");
    m.complaints = QStringLiteral("None");
    m.oldestPastDue = QStringLiteral("Order 4471");
    for (std::size_t i = 0; i < m.customFields.size(); ++i)
        m.customFields[i].caption = QStringLiteral("Custom%1").arg(i + 1);
    if (f.size() > 4)
        m.customFields[0] = {field(4), field(5)};
    m.salesGoal = QStringLiteral("10,000");
    m.salesActual = QStringLiteral("9,850");
    m.productionGoal = QStringLiteral("13,500");
    m.productionActual = QStringLiteral("13,720");
    for (qsizetype i = 6; i + 1 < f.size(); i += 2)
        m.attendees.push_back({field(i), MinutesNotes(field(i + 1))});
    if (f.size() > 6)
        m.safetyNotes = MinutesNotes(f.back());
    return m;
}

// The files of the folder, each with its bytes.
[[nodiscard]] QMap<QString, QByteArray> folderContent(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        files.insert(name, readScratchFile(folder + QLatin1Char('/') + name));
    return files;
}

// The minutes' text as a file holds it: zero characters are never written.
[[nodiscard]] QString writtenText(QString text)
{
    text.remove(QChar(0));
    return text;
}

// Saves `minutes` over the day's file at `path` (none when `old` is none)
// and checks the file and the folder after it. Returns the new file's bytes.
QByteArray checkSave(const QString& folder, const QString& path,
                     const std::optional<QByteArray>& old, const MinutesContent& minutes,
                     bool asText)
{
    const QMap<QString, QByteArray> before = folderContent(folder);
    const QString text = formatMinutesText(minutes);
    MinutesSaveResult result;
    try {
        result = asText ? saveMinutes(path, text) : saveMinutes(path, minutes);
    } catch (const UserError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        FUZZ_FAIL("the day's file in a scratch folder could not be saved");
    }

    // The day's file, a new backup where one was kept, and every file that
    // was there before, unchanged; no temporary file is left.
    QMap<QString, QByteArray> after = folderContent(folder);
    const QString day = QDir(folder).relativeFilePath(path);
    FUZZ_CHECK(after.contains(day));
    const QByteArray written = after.take(day);
    QMap<QString, QByteArray> expected = before;
    expected.remove(day);
    if (!result.backup.isEmpty()) {
        FUZZ_CHECK(old.has_value());
        const QString backup = QDir(folder).relativeFilePath(result.backup);
        FUZZ_CHECK(!before.contains(backup));
        FUZZ_CHECK(backup.startsWith(day + QLatin1Char('.')) &&
                   backup.endsWith(QLatin1String(".bak")));
        expected.insert(backup, *old);
    }
    FUZZ_CHECK(after == expected);

    const QByteArray utf8 = writtenText(text).toUtf8();
    if (!old) {
        FUZZ_CHECK(written == utf8);
        FUZZ_CHECK(!result.commentsNotCarried);
        return written;
    }

    const std::optional<QByteArray> comments = commentsOf(*old);
    const TextEncoding oldEncoding = encodingOf(*old);
    FUZZ_CHECK(result.commentsNotCarried == !comments.has_value());
    if (!comments)
        FUZZ_CHECK(!result.backup.isEmpty());
    if (result.backup.isEmpty()) {
        // Carried over byte for byte after the minutes, which are in UTF-8,
        // or in Windows-1252 where the old file was.
        FUZZ_CHECK(written.endsWith(*comments));
        const QByteArray minutesBytes = written.first(written.size() - comments->size());
        FUZZ_CHECK(minutesBytes == utf8 || (oldEncoding == TextEncoding::Windows1252 &&
                                            minutesBytes == toWindows1252(text)));
    }
    // What the viewer shows: the new minutes, then the comments as it showed
    // them in the old file.
    QString shown = writtenText(text);
    if (comments)
        shown += decodeText(*comments, oldEncoding);
    if (decodeFileText(written) != shown) {
        std::fprintf(stderr, "old file:\n%s\nnew file:\n%s\n", old->constData(),
                     written.constData());
        FUZZ_FAIL("the new file does not read as the new minutes and the old comments");
    }
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Request r = request(data, size);
    const bool hasOld = (r.flags & 1) != 0;
    const bool asText = (r.flags & 2) != 0;
    const bool viewerComment = (r.flags & 4) != 0;

    const QString folder = scratchFolder() + QStringLiteral("/day");
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        FUZZ_FAIL("no scratch folder");
    const QString path = folder + QStringLiteral("/minutes.mnt");

    std::optional<QByteArray> old;
    if (hasOld) {
        writeScratchFile(path, r.oldFile);
        old = r.oldFile;
    }
    const MinutesContent minutes = contentOf(r);
    const QByteArray first = checkSave(folder, path, old, minutes, asText);

    // A reader's comment, then the next save of the day.
    if (viewerComment) {
        const QStringList lines = QString::fromUtf8(r.comment).split(QLatin1Char('\n'));
        try {
            appendCommentBlock(path, lines);
        } catch (const UserError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            FUZZ_FAIL("a comment could not be appended to the day's file");
        }
    } else {
        writeScratchFile(path, first + r.comment);
    }
    const QByteArray commented = readScratchFile(path);
    FUZZ_CHECK(commented.startsWith(first));
    MinutesContent later = minutes;
    later.time += QStringLiteral(" and later");
    const QByteArray second = checkSave(folder, path, commented, later, !asText);

    // The viewer's comment on the editor's own file: only a closing heading
    // that stands more than once, in the minutes or the comment, leaves
    // the comments unknown.
    const QByteArray heading(ClosingHeading);
    if (!hasOld && viewerComment && commented.count(heading) == 1) {
        const QByteArray appended = commented.sliced(first.size());
        FUZZ_CHECK(second == writtenText(formatMinutesText(later)).toUtf8() + appended);
        FUZZ_CHECK(folderContent(folder).size() == 1);
    }
    return 0;
}
