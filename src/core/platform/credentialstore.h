#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace NYX::Platform {

// The platform's protected store for secrets of this user (on Linux the Secret Service, on Windows the
// credential vault). Secrets never go to a settings file, a log or a trace. Calls are synchronous and run
// on the GUI thread.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The secret of the entry; false (and an empty secret) when there is none or the store failed.
    virtual bool readSecret(const QString &entry, QString *secret, QString *errorText = nullptr) = 0;
    virtual bool writeSecret(const QString &entry, const QString &secret, QString *errorText = nullptr) = 0;
    // True when the entry is gone afterwards (also when there was none).
    virtual bool removeSecret(const QString &entry, QString *errorText = nullptr) = 0;
};

// Keeps the secrets in process memory only; for tests and for processes without a protected store.
class MemoryCredentialStore : public CredentialStore
{
public:
    bool readSecret(const QString &entry, QString *secret, QString *errorText = nullptr) override;
    bool writeSecret(const QString &entry, const QString &secret, QString *errorText = nullptr) override;
    bool removeSecret(const QString &entry, QString *errorText = nullptr) override;

    bool contains(const QString &entry) const { return m_secrets.contains(entry); }

private:
    QHash<QString, QString> m_secrets;
};

// The process-wide store; null until one is installed. The GUI layer installs the protected store at
// first use; tests install a MemoryCredentialStore.
CredentialStore *credentialStore();
void setCredentialStore(std::unique_ptr<CredentialStore> store);

} // namespace NYX::Platform
