#pragma once

#include "core/platform/credentialstore.h"

#include <QString>

// The protected credential store through QtKeychain (Secret Service, Windows credential vault, macOS
// keychain). No insecure fallback: when the platform has no protected store, writing fails and nothing is
// kept.
class KeychainCredentialStore : public NYX::Platform::CredentialStore
{
public:
    explicit KeychainCredentialStore(const QString &service);

    bool readSecret(const QString &entry, QString *secret, QString *errorText = nullptr) override;
    bool writeSecret(const QString &entry, const QString &secret, QString *errorText = nullptr) override;
    bool removeSecret(const QString &entry, QString *errorText = nullptr) override;

private:
    QString m_service;
};
