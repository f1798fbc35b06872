// "Quit/Save" of a long meeting, 100 attendees with 10 KB of notes each,
// against writing the same bytes straight to a file.
//
// The budget: "Quit/Save" closes the window when the file is safely on the
// disk, and a keeper of a long meeting should not see it linger: at most 4
// times a bare synced replace of the same bytes (under 10 ms here), on the
// window's thread alone.

#include "BenchApplication.h"
#include "BenchRatio.h"
#include "DialogService.h"
#include "Main.h"
#include "ProgramLocation.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>
#include <unistd.h>

namespace {

// Names every attendee the editor asks for.
class NamingDialogs final : public quillery::DialogService {
public:
    void showMessage(quillery::MessageKind, const QString&, const QString& text) override
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
    }
    bool showMessageWithCheckBox(quillery::MessageKind, const QString&, const QString& text,
                                 const QString&) override
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        return false;
    }
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString inputBox(const QString&, const QString&, const QString&) override
    {
        return QStringLiteral("Attendee %1").arg(++m_count);
    }
    std::optional<QString> passwordBox(const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }

private:
    int m_count = 0;
};

QString notes()
{
    QString text;
    // Whole lines of 62 characters are added until 10,240 is reached, so the text ends after 166
    // lines with 10,292 characters.
    while (text.size() < 10 * 1024)
        text += QStringLiteral("Reviewed the schedule for line 3 and the parts due on Friday.\n");
    return text;
}

// The member order matters: members are destroyed in reverse, so the form goes first, while the
// dialogs and program path it runs under are still in place, and the folder goes last.
struct LongMeeting {
    QTemporaryDir dir;
    NamingDialogs dialogs;
    quillery::ScopedDialogService installed{dialogs};
    quillery::ScopedProgramPath program{dir.filePath(QStringLiteral("quilledit"))};
    std::unique_ptr<TForm1> form;

    LongMeeting()
    {
        QFile settings(dir.filePath(QStringLiteral("quilledit.INI")));
        settings.open(QIODevice::WriteOnly);
        settings.write("[Options]\r\nAutoEmail=false\r\n");
        settings.close();
        form = std::make_unique<TForm1>();
        // Button1Click runs once per iteration, so the quit step is replaced by one that does
        // nothing.
        form->QuitApplication = [] {};
        // The bound is inclusive, which gives one click more than AttendeeSlots. The filling loop
        // below therefore goes by AttendeeCount, not by the number of clicks.
        for (int i = 0; i <= TForm1::AttendeeSlots; ++i)
            form->Button2Click();
        const QString text = notes();
        form->AddictRichEdit1->setPlainText(text);
        for (int i = 0; i < form->AttendeeCount; ++i)
            form->AttendeeEditors[size_t(i)]->setPlainText(text);
    }
};

// Benchmark functions receive only their State, so they reach the meeting through this pointer. It
// owns nothing and must be set before the benchmarks run.
LongMeeting* g_meeting = nullptr;

void BM_QuitSave(benchmark::State& state)
{
    for (auto _ : state)
        g_meeting->form->Button1Click();
    // The size is read once, after the loop, so looking it up is not timed; every save writes the
    // same unchanged text.
    state.SetBytesProcessed(state.iterations() * QFile(g_meeting->form->OutputFilePath).size());
}

// The saved file is read into memory before the loop, so only opening, writing, the optional sync
// and closing are timed.
void rawWrite(benchmark::State& state, bool sync)
{
    QFile saved(g_meeting->form->OutputFilePath);
    saved.open(QIODevice::ReadOnly);
    const QByteArray bytes = saved.readAll();
    const QByteArray path = QFile::encodeName(g_meeting->dir.filePath(QStringLiteral("raw.mnt")));
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.constData(), "wb");
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
        // fsync covers only what the kernel already holds, so the stdio buffer has to be emptied
        // first.
        std::fflush(file);
        if (sync)
            ::fsync(fileno(file));
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// What any safe replace of the day's file costs: the same bytes to a new
// file, synced, put in the place of the old one while that is held open, as
// the save holds it under its lock, and the old one closed.
void BM_RawReplaceSynced(benchmark::State& state)
{
    QFile saved(g_meeting->form->OutputFilePath);
    saved.open(QIODevice::ReadOnly);
    const QByteArray bytes = saved.readAll();
    const QByteArray path = QFile::encodeName(g_meeting->dir.filePath(QStringLiteral("raw.mnt")));
    const QByteArray temporary = path + ".tmp";
    // Mode "r+b" needs an existing file, so an empty one is made for the first iteration to open.
    std::fclose(std::fopen(path.constData(), "wb"));
    for (auto _ : state) {
        std::FILE* old = std::fopen(path.constData(), "r+b");
        // The "x" makes the open fail if the temporary file exists. The rename below takes that
        // name away, so each iteration can create it anew.
        std::FILE* file = std::fopen(temporary.constData(), "wbx");
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
        std::fflush(file);
        ::fsync(fileno(file));
        std::fclose(file);
        std::rename(temporary.constData(), path.constData());
        // The handle still refers to the replaced file, whose space can be freed only once this
        // closes it, so that cost is timed too.
        std::fclose(old);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_RawWrite(benchmark::State& state)
{
    rawWrite(state, false);
}

void BM_RawWriteSynced(benchmark::State& state)
{
    rawWrite(state, true);
}

// Without UseRealTime the minimum time is counted in CPU time, so runs that wait for the disk last
// longer by the clock.
BENCHMARK(BM_QuitSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawWriteSynced)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawReplaceSynced)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0],
                                                quillery::bench::BenchApplication::Program::Editor);
    LongMeeting meeting;
    g_meeting = &meeting;
    // The first save creates the file that the raw writes copy.
    meeting.form->Button1Click();
    return quillery::bench::runAndReportRatios(argc, argv,
                                               {{"BM_QuitSave", "BM_RawWrite"},
                                                {"BM_QuitSave", "BM_RawWriteSynced"},
                                                {"BM_RawReplaceSynced", "BM_RawWriteSynced"},
                                                {"BM_QuitSave", "BM_RawReplaceSynced"}});
}
