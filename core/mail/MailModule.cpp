#include "MailModule.h"

#include "UserError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace quillery {

namespace {

MailModule* g_module = nullptr;

} // namespace

QString mailModulePath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("quilledit-mail.dll");
#else
    const QString name = QStringLiteral("quilledit-mail.so");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

MailModule& mailModule()
{
    if (g_module == nullptr)
        g_module = &loadMailModule(mailModulePath());
    return *g_module;
}

MailModule& loadMailModule(const QString& path)
{
    // The loader, not finding the file, goes on to try other names for it
    // ("lib" in front) and reports the last of those, a file that was never
    // meant; the user is told of the one the editor looks for.
    if (!QFileInfo::exists(path))
        throw UserError(QStringLiteral("The mail could not be sent: Cannot load library %1: "
                                       "the file is missing")
                            .arg(QDir::toNativeSeparators(path)));
    // A QLibrary unloads its file only when told to, so the module stays as
    // long as the program: the objects it made may outlive this call.
    QLibrary library(path);
    const auto entry = reinterpret_cast<MailModuleEntry>(library.resolve(MailModuleEntryName));
    MailModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr)
        throw UserError(
            QStringLiteral("The mail could not be sent: %1").arg(library.errorString()));
    return *module;
}

ScopedMailModule::ScopedMailModule(MailModule& module)
    : m_previous(g_module)
{
    g_module = &module;
}

ScopedMailModule::~ScopedMailModule()
{
    g_module = m_previous;
}

} // namespace quillery
