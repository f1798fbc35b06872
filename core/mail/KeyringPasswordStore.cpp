#include "KeyringPasswordStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace quillery {

namespace {

const QString Service = QStringLiteral("quilledit");

QString keyOf(const QString& host, const QString& user)
{
    return user + QLatin1Char('@') + host;
}

// Runs `job` to its end, or until the keyring limit passes; true when it
// ended. A job that is still running is left to delete itself when it ends,
// since the keyring may still answer into it.
bool runJob(std::unique_ptr<QKeychain::Job>& job)
{
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->setAutoDelete(false);
    job->start();
    limit.start(KeyringPasswordStore::DefaultKeyringLimit);
    // The mail step holds the window: clicks and keys wait until it is done.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        QObject::disconnect(job.get(), nullptr, &loop, nullptr);
        job.release()->setAutoDelete(true);
    }
    return finished;
}

} // namespace

std::optional<QString> KeyringPasswordStore::password(const QString& host, const QString& user)
{
    if (m_keyringAnswers) {
        auto* read = new QKeychain::ReadPasswordJob(Service);
        std::unique_ptr<QKeychain::Job> job(read);
        read->setKey(keyOf(host, user));
        if (runJob(job)) {
            if (read->error() == QKeychain::NoError)
                return read->textData();
            if (read->error() == QKeychain::EntryNotFound)
                return std::nullopt;
        }
        m_keyringAnswers = false;
    }
    return m_runOnly.password(host, user);
}

void KeyringPasswordStore::keep(const QString& host, const QString& user, const QString& password)
{
    if (m_keyringAnswers) {
        auto* write = new QKeychain::WritePasswordJob(Service);
        std::unique_ptr<QKeychain::Job> job(write);
        write->setKey(keyOf(host, user));
        write->setTextData(password);
        if (runJob(job) && write->error() == QKeychain::NoError)
            return;
        m_keyringAnswers = false;
    }
    m_runOnly.keep(host, user, password);
}

void KeyringPasswordStore::forget(const QString& host, const QString& user)
{
    m_runOnly.forget(host, user);
    if (!m_keyringAnswers)
        return;
    auto* remove = new QKeychain::DeletePasswordJob(Service);
    std::unique_ptr<QKeychain::Job> job(remove);
    remove->setKey(keyOf(host, user));
    const bool ended = runJob(job);
    // A password that stays in the keyring would be tried again and again:
    // from here on this run keeps its passwords in memory.
    if (!ended ||
        (remove->error() != QKeychain::NoError && remove->error() != QKeychain::EntryNotFound))
        m_keyringAnswers = false;
}

} // namespace quillery
