/*
 * Keeps one process-wide credential store behind an accessor and a setter, and implements the
 * in-memory store as a hash from entry to secret. The owning pointer is a function-local static,
 * created empty at the first access from either side.
 */
#include "core/platform/credentialstore.h"

namespace NYX::Platform {

namespace {

std::unique_ptr<CredentialStore> &installedStore()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}

} // namespace

bool MemoryCredentialStore::readSecret(const QString &entry, QString *secret, QString *errorText)
{
    const auto found = m_secrets.constFind(entry);
    if (found == m_secrets.constEnd()) {
        if (secret)
            secret->clear();
        if (errorText)
            *errorText = QStringLiteral("no entry");
        return false;
    }
    if (secret)
        *secret = found.value();
    return true;
}

bool MemoryCredentialStore::writeSecret(const QString &entry, const QString &secret, QString *)
{
    m_secrets.insert(entry, secret);
    return true;
}

bool MemoryCredentialStore::removeSecret(const QString &entry, QString *)
{
    m_secrets.remove(entry);
    return true;
}

CredentialStore *credentialStore()
{
    return installedStore().get();
}

void setCredentialStore(std::unique_ptr<CredentialStore> store)
{
    // The assignment destroys the store installed before, so a pointer obtained earlier from
    // credentialStore() must not be used after this.
    installedStore() = std::move(store);
}

} // namespace NYX::Platform
