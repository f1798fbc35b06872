// The editor's two settings operations on a settings file with a long
// recipient list, each against the same file read or written raw:
// - LoadSettings (every option, the recipients and SaveDir, through a fresh
//   ProfileFile as at start-up) against reading the file's bytes, and (for
//   scale) against reading them and making one string of each line's value,
//   which any reader of the list has to;
// - SaveSettings (every option and the recipients written back) against
//   writing the same bytes to a file and syncing them, as the settings
//   writer syncs its file (and, for scale, against the write unsynced).
// Each runs with 2, 1,000 and 10,000 recipients.
//
// The budget: the editor's start and "Save Options" are not felt to wait on
// the settings file, even with a list of thousands of recipients: the cost
// grows with the file and no faster, each ratio at 10,000 recipients
// within about 3 times the ratio at 2.
//
// The C library's heap keeps what is freed between iterations, as a
// running program's heap does: otherwise each iteration of a large file
// could take its memory afresh from the system or not, as the heap's last
// state happens to decide, and the time would measure that.

#include "BenchRatio.h"
#include "EditorOptions.h"
#include "ProfileFile.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct SettingsFolder {
    QTemporaryDir dir;
    QString settings = dir.filePath(QStringLiteral("quilledit.INI"));
    QByteArray settingsName = QFile::encodeName(settings);
    QByteArray rawName = QFile::encodeName(dir.filePath(QStringLiteral("raw.INI")));
    QByteArray bytes;

    explicit SettingsFolder(int recipients)
    {
        QByteArray text =
            "[Options]\r\n"
            "SaveDir=/srv/minutes/\r\n"
            "Company=Harnock Fabrication\r\n"
            "Custom1Value=Scrap\r\nCustom2Value=Overtime\r\nCustom3Value=Returns\r\n"
            "Custom4Value=Visitors\r\nCustom5Value=Orders\r\nCustom6Value=Claims\r\n"
            "GoalSales=10,000\r\nGoalProd=13,500\r\nAutoEmail=true\r\n"
            "HostAddress=mail.harnock.example\r\nEmailFrom=minutes@harnock.example\r\n"
            "EmailSubject=Minutes Email\r\n"
            "\r\n[Emails]\r\n";
        for (int i = 0; i < recipients; ++i)
            text += QByteArray::number(i) + "=keeper" + QByteArray::number(i * 7919 % 100000) +
                    ".line" + QByteArray::number(i % 12) + "@plant.harnock.example\r\n";
        // Laid out as a save of these options writes them, so that every
        // save writes these bytes again and the raw writes copy them.
        QFile file(settings);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(settings));
        bytes = text;
    }
};

std::vector<std::unique_ptr<SettingsFolder>> g_folders;

void loadSettings(benchmark::State& state, const SettingsFolder& folder)
{
    for (auto _ : state) {
        // As the editor's start: one reading of the file for both.
        const quillery::ProfileFile file(folder.settings);
        const quillery::ProfileDocument settings = file.snapshot();
        const quillery::EditorOptions options = quillery::readEditorOptions(settings);
        QString saveDir = quillery::readSaveDir(settings, QStringLiteral("/opt/quillery/"));
        benchmark::DoNotOptimize(options);
        benchmark::DoNotOptimize(saveDir);
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes.size());
}

QByteArray readRaw(const SettingsFolder& folder)
{
    const int fd = ::open(folder.settingsName.constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    ::fstat(fd, &info);
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return bytes;
}

void rawRead(benchmark::State& state, const SettingsFolder& folder)
{
    for (auto _ : state) {
        QByteArray bytes = readRaw(folder);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes.size());
}

// The least that any reader of the recipient list does besides reading: one
// string for the text after "=" of every line.
void rawReadToStrings(benchmark::State& state, const SettingsFolder& folder)
{
    for (auto _ : state) {
        const QByteArray bytes = readRaw(folder);
        QStringList values;
        const QByteArrayView all(bytes);
        for (qsizetype start = 0; start < all.size();) {
            qsizetype end = all.indexOf('\n', start);
            if (end < 0)
                end = all.size();
            const QByteArrayView line = all.sliced(start, end - start);
            if (const qsizetype equals = line.indexOf('='); equals >= 0)
                values.append(QString::fromLatin1(line.sliced(equals + 1)));
            start = end + 1;
        }
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes.size());
}

void saveSettings(benchmark::State& state, const SettingsFolder& folder)
{
    quillery::ProfileFile file(folder.settings);
    const quillery::EditorOptions options = quillery::readEditorOptions(file);
    for (auto _ : state)
        quillery::writeEditorOptions(file, options);
    state.SetBytesProcessed(state.iterations() * folder.bytes.size());
}

void rawWrite(benchmark::State& state, const SettingsFolder& folder, bool sync)
{
    for (auto _ : state) {
        std::FILE* file = std::fopen(folder.rawName.constData(), "wb");
        std::fwrite(folder.bytes.constData(), 1, size_t(folder.bytes.size()), file);
        std::fflush(file);
        if (sync)
            ::fsync(fileno(file));
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    constexpr int KeptBytes = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, KeptBytes);
    std::vector<std::pair<std::string, std::string>> ratios;
    for (const int recipients : {2, 1000, 10000}) {
        g_folders.push_back(std::make_unique<SettingsFolder>(recipients));
        const SettingsFolder& folder = *g_folders.back();
        const std::string n = std::to_string(recipients);
        const auto add = [&](const std::string& name, auto run) {
            benchmark::RegisterBenchmark(name.c_str(), run)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
            return name;
        };
        const std::string load = add("BM_LoadSettings_" + n,
                                     [&folder](benchmark::State& s) { loadSettings(s, folder); });
        const std::string read =
            add("BM_RawRead_" + n, [&folder](benchmark::State& s) { rawRead(s, folder); });
        const std::string strings = add("BM_RawReadToStrings_" + n, [&folder](benchmark::State& s) {
            rawReadToStrings(s, folder);
        });
        const std::string save = add("BM_SaveSettings_" + n,
                                     [&folder](benchmark::State& s) { saveSettings(s, folder); });
        const std::string written =
            add("BM_RawWrite_" + n, [&folder](benchmark::State& s) { rawWrite(s, folder, false); });
        const std::string synced = add("BM_RawWriteSynced_" + n, [&folder](benchmark::State& s) {
            rawWrite(s, folder, true);
        });
        ratios.emplace_back(load, read);
        ratios.emplace_back(load, strings);
        ratios.emplace_back(save, synced);
        ratios.emplace_back(save, written);
    }
    return quillery::bench::runAndReportRatios(argc, argv, ratios);
}
