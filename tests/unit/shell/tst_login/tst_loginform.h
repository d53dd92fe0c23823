/*
 * Declares the Qt Test class for the login form; the framework runs its private slots as tests,
 * with init and cleanup around each, and runs a test that has a _data twin once per data row.
 */
#pragma once

#include <QObject>

class TestLoginForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstStartDefaults();
    void storedLoginFillsPanel_data();
    void storedLoginFillsPanel();
    void legacyPasswordMovesToCredentialStore();
    void loginIsStoredWithoutPassword_data();
    void loginIsStoredWithoutPassword();
    void emptyPasswordIsRejected_data();
    void emptyPasswordIsRejected();
    void directConnectionAnswersAfterUpdateCheck();
    void directConnectionClosedWhenUpdateIsAvailable();
    void unreachableDirectServer();
    void webSocketLoginAndTraffic();
    void webSocketFailures_data();
    void webSocketFailures();
    void webSocketErrorDuringCheckDropsHeldMessages();
};
