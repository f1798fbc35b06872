// Mailing a 10 MB minutes file to a local exim through the editor's mail
// step (finding the newest file, reading it, the whole SMTP dialogue), against
// msmtp sending the same message to the same server in the same run: in plain
// text, and over STARTTLS with AUTH PLAIN (the server's certificate made for
// the run and trusted through the client's trust store, and msmtp's trust
// file).
//
// The budget: the window is frozen while the mail goes out, so the mail step
// should take no longer than a standard mail client for the same message
// (a ratio of 1 or less against msmtp).

#include "BenchApplication.h"
#include "BenchRatio.h"
#include "Clock.h"
#include "LinkedMailModule.h"
#include "LocalExim.h"
#include "MailMessage.h"
#include "Main.h"
#include "MemoryPasswordStore.h"
#include "NewestMinutes.h"
#include "ProgramLocation.h"
#include "TestCertificates.h"
#include "TrustStore.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;

const QByteArray User = "keeper";
const QByteArray Password = "Corr3ct-horse";

struct Setup {
    QTemporaryDir programFolder;
    QTemporaryDir eximFolder;
    std::unique_ptr<quillery::test::LocalExim> exim;
    std::unique_ptr<quillery::ScopedProgramPath> program;
    std::optional<quillery::ScopedTrustStore> trust;
    std::unique_ptr<quillery::ScopedMailModule> mailModule;
    std::unique_ptr<TForm1> form;
    QString messageFile;  // the same message, whole, for msmtp
    QString msmtpSecrets; // msmtp's settings with the password
    QString msmtp;
    std::string skipReason; // kept here: the benchmark library keeps only a pointer
    std::string failure;    // likewise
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
    const quillery::test::TestCertificates& certificates =
        quillery::test::TestCertificates::instance();
    if (!certificates.trustIn(setup.trust)) {
        setup.skipReason = "no test certificates: " + certificates.error().toStdString();
        return;
    }
    // TLS and the account offered, the plain-text case not refused.
    quillery::test::EximOptions options;
    options.certificateFile = certificates.server().certificateFile;
    options.keyFile = certificates.server().keyFile;
    options.user = User;
    options.password = Password;
    options.requireSignIn = false;
    setup.exim = std::make_unique<quillery::test::LocalExim>(setup.eximFolder.path(), options);
    if (!setup.exim->isRunning()) {
        setup.skipReason = "no local exim: " + setup.exim->error().toStdString();
        return;
    }
    const QString folder = setup.programFolder.path();
    QFile settings(folder + QStringLiteral("/quilledit.INI"));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write("[Options]\r\nHostAddress=127.0.0.1\r\nMailPort=" +
                       QByteArray::number(setup.exim->port()) +
                       "\r\nEmailFrom=keeper@harnock.example\r\n"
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
    // The mail code linked into the bench, which the program loads as its
    // module.
    setup.mailModule = std::make_unique<quillery::ScopedMailModule>(quillery::linkedMailModule());
    // The password as a run keeps it once asked for: no box, no keyring.
    auto passwords = std::make_unique<quillery::MemoryPasswordStore>();
    passwords->keep(QStringLiteral("localhost"), QString::fromLatin1(User),
                    QString::fromLatin1(Password));
    setup.form->WinshoeSMTP1.setPasswords(std::move(passwords));
    setup.form->show();

    // The message exactly as the editor builds it, lines ended by CR LF; msmtp
    // does its own dot-stuffing.
    quillery::MailMessage message;
    message.from = QStringLiteral("keeper@harnock.example");
    message.recipients = {QStringLiteral("ann@a.example")};
    message.subject = QStringLiteral("Minutes Email");
    message.body =
        quillery::minutesMailBody(quillery::findNewestMinutes(folder + QLatin1Char('/')));
    const quillery::MailBodyForm form = quillery::mailBodyForm(message.body);
    QByteArray whole =
        quillery::headerLines(message, quillery::currentDateTime(),
                              quillery::newMessageId(message.from, QStringLiteral("localhost")),
                              form) +
        "\r\n";
    for (const QByteArray& line : std::as_const(message.body))
        whole += line + "\r\n";
    setup.messageFile = folder + QStringLiteral("/message.eml");
    QFile eml(setup.messageFile);
    if (!eml.open(QIODevice::WriteOnly) || eml.write(whole) < 0) {
        setup.skipReason = "cannot write the message file";
        return;
    }
    // Given a host on its command line msmtp reads no settings file, so the
    // signed-in account, password included, is set up in one.
    setup.msmtpSecrets = folder + QStringLiteral("/msmtprc");
    QFile secrets(setup.msmtpSecrets);
    if (!secrets.open(QIODevice::WriteOnly) ||
        secrets.write("account signed-in\nhost localhost\nport " +
                      QByteArray::number(setup.exim->port()) +
                      "\nfrom keeper@harnock.example\ntls on\ntls_starttls on\n"
                      "tls_trust_file " +
                      QFile::encodeName(certificates.authorityFile()) + "\nauth plain\nuser " +
                      User + "\npassword " + Password + "\n") < 0) {
        setup.skipReason = "cannot write msmtp's settings";
        return;
    }
    secrets.close();
    // msmtp takes a password only from a file that nobody else can read.
    secrets.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    setup.msmtp = QStandardPaths::findExecutable(QStringLiteral("msmtp"));
}

// The editor's settings for the server: in plain text on 127.0.0.1, or over
// STARTTLS to the name on its certificate, signed in.
void useSecurity(bool startTls)
{
    quillery::ProfileFile& settings = *g_setup->form->SettingsFile;
    const QString options = QStringLiteral("Options");
    settings.writeString(options, QStringLiteral("HostAddress"),
                         startTls ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1"));
    settings.writeString(options, QStringLiteral("MailSecurity"),
                         startTls ? QStringLiteral("starttls") : QStringLiteral("none"));
    settings.writeString(options, QStringLiteral("MailUser"),
                         startTls ? QString::fromLatin1(User) : QString());
}

// Waits for the delivery of the message just sent and removes it, so that
// every iteration finds the server as the first did. A message sent over
// STARTTLS must have come in TLS from the signed-in account.
bool settle(benchmark::State& state, bool startTls)
{
    state.PauseTiming();
    const QByteArrayList delivered = g_setup->exim->waitForMessages(1, 60s);
    g_setup->exim->clearMessages();
    state.ResumeTiming();
    if (delivered.size() != 1) {
        state.SkipWithError("the message was not delivered");
        return false;
    }
    const QByteArray session = quillery::test::messageHeader(delivered[0], "X-Test-Session");
    if (startTls != session.startsWith("auth=plain id=keeper tls=TLS")) {
        state.SkipWithError("the message did not come the way it was meant to");
        return false;
    }
    return true;
}

void mailNewestMinutes(benchmark::State& state, bool startTls)
{
    if (!g_setup->skipReason.empty()) {
        state.SkipWithError(g_setup->skipReason.c_str());
        return;
    }
    useSecurity(startTls);
    for (auto _ : state) {
        g_setup->form->MailNewestMinutes();
        if (!settle(state, startTls))
            break;
    }
    useSecurity(false);
}

void msmtpSend(benchmark::State& state, bool startTls)
{
    if (!g_setup->skipReason.empty()) {
        state.SkipWithError(g_setup->skipReason.c_str());
        return;
    }
    if (g_setup->msmtp.isEmpty()) {
        state.SkipWithError("msmtp is not installed (scripts/setup.sh installs it)");
        return;
    }
    QStringList arguments;
    if (startTls) {
        arguments = {QStringLiteral("--file=") + g_setup->msmtpSecrets,
                     QStringLiteral("--account=signed-in")};
    } else {
        arguments = {
            QStringLiteral("--file=/dev/null"),
            QStringLiteral("--host=127.0.0.1"),
            QStringLiteral("--port=%1").arg(g_setup->exim->port()),
            QStringLiteral("--from=keeper@harnock.example"),
            QStringLiteral("--tls=off"),
            QStringLiteral("--auth=off"),
        };
    }
    arguments.append(QStringLiteral("ann@a.example"));
    for (auto _ : state) {
        QProcess msmtp;
        msmtp.setStandardInputFile(g_setup->messageFile);
        msmtp.start(g_setup->msmtp, arguments);
        if (!msmtp.waitForFinished(120'000) || msmtp.exitCode() != 0) {
            g_setup->failure =
                "msmtp failed: " + msmtp.readAllStandardError().trimmed().toStdString();
            state.SkipWithError(g_setup->failure.c_str());
            return;
        }
        if (!settle(state, startTls))
            return;
    }
}

void BM_MailNewestMinutes(benchmark::State& state)
{
    mailNewestMinutes(state, false);
}

void BM_MsmtpSend(benchmark::State& state)
{
    msmtpSend(state, false);
}

void BM_MailNewestMinutesStartTls(benchmark::State& state)
{
    mailNewestMinutes(state, true);
}

void BM_MsmtpSendStartTls(benchmark::State& state)
{
    msmtpSend(state, true);
}

double fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

double slowest(const std::vector<double>& times)
{
    return *std::max_element(times.begin(), times.end());
}

BENCHMARK(BM_MailNewestMinutes)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
BENCHMARK(BM_MsmtpSend)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();
// Several runs of each, reported as their mean, median, fastest and slowest.
void repeated(benchmark::internal::Benchmark* run)
{
    run->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->Repetitions(5)
        ->ComputeStatistics("min", fastest)
        ->ComputeStatistics("max", slowest)
        ->UseRealTime();
}

BENCHMARK(BM_MailNewestMinutesStartTls)->Apply(repeated);
BENCHMARK(BM_MsmtpSendStartTls)->Apply(repeated);

} // namespace

int main(int argc, char** argv)
{
    const quillery::bench::BenchApplication app(argv[0],
                                                quillery::bench::BenchApplication::Program::Editor);
    Setup setup;
    g_setup = &setup;
    prepare(setup);
    const int result = quillery::bench::runAndReportRatios(
        argc, argv,
        {{"BM_MailNewestMinutes", "BM_MsmtpSend"},
         {"BM_MailNewestMinutesStartTls", "BM_MsmtpSendStartTls"}});
    g_setup = nullptr;
    return result;
}
