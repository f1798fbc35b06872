/*
 * Sends the newest minutes file through a real mail server on the local machine and compares what
 * is delivered with what was stored. The fixture starts the server first, writes its port into the
 * settings and only then builds the form, which mails to the two recipients listed there. The
 * tests look at bodies that are hard to carry, a large file, a missing file and a recipient the
 * server refuses. Without a local exim they are skipped.
 */
#include "Clock.h"
#include "LocalExim.h"
#include "Main.h"
#include "ProgramLocation.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "UserError.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace quillery;
using namespace std::chrono_literals;

namespace {

// The editor in a fresh folder mailing through a real exim on loopback.
class EximDelivery : public ::testing::Test {
protected:
    EximDelivery()
        : m_program(dir.file(QStringLiteral("quilledit")))
    {
    }

    void SetUp() override
    {
        // The order matters: the port is known only once exim runs, the settings need the port,
        // and the form reads the settings when it is built.
        exim = std::make_unique<test::LocalExim>(eximFolder.path());
        if (!exim->isRunning())
            GTEST_SKIP() << "no local exim: " << exim->error().toStdString();
        test::writeBytes(dir.file(QStringLiteral("quilledit.INI")),
                         "[Options]\r\nHostAddress=127.0.0.1\r\nMailPort=" +
                             QByteArray::number(exim->port()) + "\r\n"
                         "EmailFrom=Minutes Keeper <keeper@harnock.example>\r\n"
                         "EmailSubject=Daily minutes\r\n"
                         "[Emails]\r\n0=ann@a.example\r\n1=Bob <bob@b.example>\r\n");
        form = std::make_unique<TForm1>();
    }

    // Mails, and returns the copies delivered to the two recipients.
    QByteArrayList mail()
    {
        form->MailNewestMinutes();
        return exim->waitForMessages(2, 30s);
    }

    test::TempDir dir;
    test::TempDir eximFolder;
    test::ScriptedDialogs dialogs;
    // Declared after the folders and before the form, so the form is destroyed first, then the
    // server, then the folder the server works in.
    std::unique_ptr<test::LocalExim> exim;
    std::unique_ptr<TForm1> form;

private:
    // Set from dir, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    ScopedProgramPath m_program;
};

} // namespace

TEST_F(EximDelivery, TheMinutesArriveIntactWithDotsAnd8BitBytes)
{
    // A line holding a single dot ends a message in SMTP, so leading dots must be doubled on
    // sending and restored on arrival. The 8-bit line mixes Latin-1 and UTF-8 bytes, which must
    // pass through unconverted.
    const QByteArrayList lines = {"Topics: Budget",
                                  ".",
                                  ".Starts with a dot",
                                  "..Two dots",
                                  "",
                                  "8-bit: Gr\xfc\xdf"
                                  "e \xe9t\xe9 \xc3\xa9t\xc3\xa9 \x80\xff",
                                  "\ttabbed",
                                  "Last"};
    const QString path = dir.write(QStringLiteral("031102.mnt"), lines.join("\r\n") + "\r\n");

    const QByteArrayList delivered = mail();
    ASSERT_EQ(delivered.size(), 2);
    for (const QByteArray& message : delivered) {
        EXPECT_EQ(test::messageBody(message).toStdString(),
                  test::storedMinutesBody(path, lines).toStdString());
        EXPECT_EQ(test::messageHeader(message, "Subject"), QByteArray("Daily minutes"));
        EXPECT_EQ(test::messageHeader(message, "From"),
                  QByteArray("Minutes Keeper <keeper@harnock.example>"));
        // Both copies name both recipients, joined by a comma without a space.
        EXPECT_EQ(test::messageHeader(message, "To"),
                  QByteArray("ann@a.example,Bob <bob@b.example>"));
        EXPECT_EQ(test::messageHeader(message, "Content-Type"), QByteArray("text/plain"));
        EXPECT_FALSE(test::messageHeader(message, "Date").isEmpty());
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(EximDelivery, ATenMegabyteFileArrivesWhole)
{
    QByteArrayList lines;
    QByteArray file;
    for (int i = 0; file.size() < 10 * 1024 * 1024; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(7, '0') +
                          " Production line report, shift notes and figures for the day";
        if (i % 7 == 0)
            line.prepend('.');
        if (i % 5 == 0)
            line += " \xe9\xfc\xdf\xc3\xa9";
        if (i % 11 == 0)
            line.clear();
        file += line + "\r\n";
        lines.append(line);
    }
    const QString path = dir.write(QStringLiteral("031102.mnt"), file);

    const QByteArrayList delivered = mail();
    ASSERT_EQ(delivered.size(), 2);
    // Compared as a plain condition, so that a failure does not print ten megabytes twice.
    for (const QByteArray& message : delivered)
        EXPECT_TRUE(test::messageBody(message) == test::storedMinutesBody(path, lines))
            << "the body differs";
}

TEST_F(EximDelivery, WithoutMinutesAnEmptyMailArrives)
{
    // No minutes file has been written here. The mail still goes out, with its subject and an
    // empty body.
    const QByteArrayList delivered = mail();
    ASSERT_EQ(delivered.size(), 2);
    for (const QByteArray& message : delivered) {
        EXPECT_EQ(test::messageBody(message), QByteArray());
        EXPECT_EQ(test::messageHeader(message, "Subject"), QByteArray("Daily minutes"));
    }
}

TEST_F(EximDelivery, AnEmptyRecipientLineIsRefusedByTheServer)
{
    // Added to the two good recipients from the settings. The refusal of this one must stop the
    // whole mail, so that they get nothing either.
    form->ListBox1->addItem(QString());
    try {
        form->MailNewestMinutes();
        ADD_FAILURE() << "the send succeeded";
    } catch (const UserError& error) {
        EXPECT_TRUE(error.message().startsWith(QLatin1String("501 ")))
            << error.message().toStdString();
    }
    // Waiting for one message is enough: a single delivery would already be wrong.
    EXPECT_TRUE(exim->waitForMessages(1, 500ms).isEmpty()) << "nothing delivered";
}
