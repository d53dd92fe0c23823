#include "shell/login/keychaincredentialstore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// A locked collection may ask the user to unlock it; give that time, but never wait for ever.
constexpr int jobTimeoutMs = 60000;

// Runs the job to its end in a local event loop. False when it failed or did not finish in time.
bool runJob(QKeychain::Job &job, QString *errorText)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(jobTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        if (errorText)
            *errorText = QStringLiteral("credential store did not answer");
        return false;
    }
    if (job.error() != QKeychain::NoError) {
        if (errorText)
            *errorText = job.errorString();
        return false;
    }
    return true;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &service)
    : m_service(service)
{
}

bool KeychainCredentialStore::readSecret(const QString &entry, QString *secret, QString *errorText)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(entry);
    const bool ok = runJob(job, errorText);
    if (secret)
        *secret = ok ? job.textData() : QString();
    return ok;
}

bool KeychainCredentialStore::writeSecret(const QString &entry, const QString &secret, QString *errorText)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(entry);
    job.setTextData(secret);
    return runJob(job, errorText);
}

bool KeychainCredentialStore::removeSecret(const QString &entry, QString *errorText)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(entry);
    QString error;
    if (runJob(job, &error))
        return true;
    if (job.error() == QKeychain::EntryNotFound)
        return true;
    if (errorText)
        *errorText = error;
    return false;
}
