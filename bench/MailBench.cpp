// Mailing a 10 MB minutes file to a local exim through the editor's mail
// step (finding the newest file, reading it, the whole SMTP dialogue), against
// msmtp sending the same message to the same server in the same run.

#include "BenchApplication.h"
#include "BenchRatio.h"
#include "Clock.h"
#include "LocalExim.h"
#include "MailMessage.h"
#include "Main.h"
#include "NewestMinutes.h"
#include "ProgramLocation.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

struct Setup {
    QTemporaryDir programFolder;
    QTemporaryDir eximFolder;
    std::unique_ptr<quillery::test::LocalExim> exim;
    std::unique_ptr<quillery::ScopedProgramPath> program;
    std::unique_ptr<TForm1> form;
    QString messageFile; // the same message, whole, for msmtp
    QString msmtp;
    std::string skipReason; // kept here: the benchmark library keeps only a pointer
};
Setup* g_setup = nullptr;

QByteArray tenMegabytesOfMinutes()
{
    QByteArray file;
    for (int i = 0; file.size() < 10 * 1024 * 1024; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(7, '0') +
                          " Production line report, shift notes and figures for the day";
        if (i % 7 == 0)
            line.prepend('.');
        if (i % 5 == 0)
            line += " \xe9\xfc\xdf";
        file += line + "\r\n";
    }
    return file;
}

void prepare(Setup& setup)
{
    setup.exim = std::make_unique<quillery::test::LocalExim>(setup.eximFolder.path());
    if (!setup.exim->isRunning()) {
        setup.skipReason = "no local exim: " + setup.exim->error().toStdString();
        return;
    }
    const QString folder = setup.programFolder.path();
    QFile settings(folder + QStringLiteral("/quilledit.INI"));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write("[Options]\r\nHostAddress=127.0.0.1\r\nEmailFrom=keeper@harnock.example\r\n"
                       "EmailSubject=Minutes Email\r\n[Emails]\r\n0=ann@a.example\r\n") < 0) {
        setup.skipReason = "cannot write the settings";
        return;
    }
    settings.close();
    QFile minutes(folder + QStringLiteral("/031102.mnt"));
    if (!minutes.open(QIODevice::WriteOnly) || minutes.write(tenMegabytesOfMinutes()) < 0) {
        setup.skipReason = "cannot write the minutes";
        return;
    }
    minutes.close();

    setup.program =
        std::make_unique<quillery::ScopedProgramPath>(folder + QStringLiteral("/quilledit"));
    setup.form = std::make_unique<TForm1>();
    setup.form->WinshoeSMTP1.setPort(setup.exim->port());
    setup.form->show();

    // The message exactly as the editor builds it, lines ended by CR LF; msmtp
    // does its own dot-stuffing.
    quillery::MailMessage message;
    message.from = QStringLiteral("keeper@harnock.example");
    message.recipients = {QStringLiteral("ann@a.example")};
    message.subject = QStringLiteral("Minutes Email");
    message.body =
        quillery::minutesMailBody(quillery::findNewestMinutes(folder + QLatin1Char('/')));
    QByteArray whole = quillery::headerLines(message, quillery::currentDateTime()) + "\r\n";
    for (const QByteArray& line : std::as_const(message.body))
        whole += line + "\r\n";
    setup.messageFile = folder + QStringLiteral("/message.eml");
    QFile eml(setup.messageFile);
    if (!eml.open(QIODevice::WriteOnly) || eml.write(whole) < 0) {
        setup.skipReason = "cannot write the message file";
        return;
    }
    setup.msmtp = QStandardPaths::findExecutable(QStringLiteral("msmtp"));
}

// Waits for the delivery of the message just sent and removes it, so that
// every iteration finds the server as the first did.
bool settle(benchmark::State& state)
{
    state.PauseTiming();
    const bool delivered = g_setup->exim->waitForMessages(1, 60s).size() == 1;
    g_setup->exim->clearMessages();
    state.ResumeTiming();
    if (!delivered)
        state.SkipWithError("the message was not delivered");
    return delivered;
}

void BM_MailNewestMinutes(benchmark::State& state)
{
    if (!g_setup->skipReason.empty()) {
        state.SkipWithError(g_setup->skipReason.c_str());
        return;
    }
    for (auto _ : state) {
        g_setup->form->MailNewestMinutes();
        if (!settle(state))
            return;
    }
}

void BM_MsmtpSend(benchmark::State& state)
{
    if (!g_setup->skipReason.empty()) {
        state.SkipWithError(g_setup->skipReason.c_str());
        return;
    }
    if (g_setup->msmtp.isEmpty()) {
        state.SkipWithError("msmtp is not installed (scripts/setup.sh installs it)");
        return;
    }
    const QStringList arguments = {
        QStringLiteral("--file=/dev/null"),
        QStringLiteral("--host=127.0.0.1"),
        QStringLiteral("--port=%1").arg(g_setup->exim->port()),
        QStringLiteral("--from=keeper@harnock.example"),
        QStringLiteral("--tls=off"),
        QStringLiteral("--auth=off"),
        QStringLiteral("ann@a.example"),
    };
    for (auto _ : state) {
        QProcess msmtp;
        msmtp.setStandardInputFile(g_setup->messageFile);
        msmtp.start(g_setup->msmtp, arguments);
        if (!msmtp.waitForFinished(120'000) || msmtp.exitCode() != 0) {
            state.SkipWithError("msmtp failed");
            return;
        }
        if (!settle(state))
            return;
    }
}

BENCHMARK(BM_MailNewestMinutes)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
BENCHMARK(BM_MsmtpSend)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0], quillery::bench::BenchApplication::Program::Editor);
    Setup setup;
    g_setup = &setup;
    prepare(setup);
    const int result =
        quillery::bench::runAndReportRatios(argc, argv, {{"BM_MailNewestMinutes", "BM_MsmtpSend"}});
    g_setup = nullptr;
    return result;
}
