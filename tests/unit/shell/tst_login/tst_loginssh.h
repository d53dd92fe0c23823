#pragma once

#include <QDir>
#include <QObject>
#include <QTemporaryDir>

class SshdFixture;

class TestLoginSsh : public QObject
{
    Q_OBJECT
public:
    TestLoginSsh();
    ~TestLoginSsh() override;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loginStartsRemoteProgram();
    void wrongPassword();
    void changedHostKeyEndsLogin();
    void availableUpdateCancelsLaunch();

private:
    // No blanks in the path: remote command lines name files below it.
    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/nyx-login-XXXXXX")};
    SshdFixture *m_sshd = nullptr;
};
