// A settings file shared between installs through symbolic links: every
// write reaches the shared file, and each link stays a link.

#include "AtomicFileWriter.h"
#include "ErrorOf.h"
#include "ProfileFile.h"
#include "SymbolicLink.h"
#include "TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace quillery;
using quillery::test::errorOf;

namespace {

// Every name in `folder`, so that a test sees a temporary file left there.
QStringList files(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

// The two ways a settings write reaches the disk: through the settings file,
// and the replace underneath that every write of it takes.
const struct {
    const char* name;
    std::function<void(const QString&)> write;
} Writes[] = {
    {"settings write",
     [](const QString& path) {
         ProfileFile(path).writeString(QStringLiteral("Options"), QStringLiteral("Company"),
                                       QStringLiteral("Acme"));
     }},
    {"content replace",
     [](const QString& path) { replaceFileContent(path, "[Options]\r\nCompany=Acme\r\n"); }},
};

} // namespace

TEST(SettingsFileLink, AWriteReachesTheSharedFileAndTheLinkStays)
{
    for (const auto& kind : test::LinkKinds) {
        for (const auto& write : Writes) {
            const std::string name = std::string(kind.name) + ", " + write.name;
            const test::LinkedFile settings(QStringLiteral("quilledit.INI"), kind.relative);
            test::writeBytes(settings.target, "[Options]\r\nCompany=Harnock\r\n");
            if (!settings.makeLink())
                GTEST_SKIP() << "the system makes no symbolic links here";

            write.write(settings.link);

            EXPECT_EQ(test::symbolicLinkTarget(settings.link), settings.linkText) << name;
            EXPECT_EQ(test::readBytes(settings.target), QByteArray("[Options]\r\nCompany=Acme\r\n"))
                << name;
            EXPECT_EQ(files(settings.here), QStringList{QStringLiteral("quilledit.INI")})
                << name << ": nothing but the link";
            EXPECT_EQ(files(settings.shared), QStringList{QStringLiteral("quilledit.INI")})
                << name << ": no temporary file";
            EXPECT_EQ(
                ProfileFile(settings.link)
                    .readString(QStringLiteral("Options"), QStringLiteral("Company"), QString()),
                QStringLiteral("Acme"))
                << name << ": every install reads the change";
        }
    }
}

// A link whose shared file is gone is a fault to be told, not a settings file
// to start afresh where the link was.
TEST(SettingsFileLink, ALinkThatLeadsNowhereIsAnErrorAndStaysALink)
{
    for (const auto& kind : test::LinkKinds) {
        const test::LinkedFile settings(QStringLiteral("quilledit.INI"), kind.relative);
        if (!settings.makeLink())
            GTEST_SKIP() << "the system makes no symbolic links here";

        EXPECT_EQ(errorOf([&] { Writes[0].write(settings.link); }),
                  "Unable to write to " + settings.link.toStdString())
            << kind.name;
        EXPECT_EQ(errorOf([&] { Writes[1].write(settings.link); }), "File not found") << kind.name;

        EXPECT_EQ(test::symbolicLinkTarget(settings.link), settings.linkText) << kind.name;
        EXPECT_FALSE(QFileInfo::exists(settings.target)) << kind.name;
        EXPECT_EQ(files(settings.here), QStringList{QStringLiteral("quilledit.INI")}) << kind.name;
        EXPECT_EQ(files(settings.shared), QStringList()) << kind.name;
    }
}
