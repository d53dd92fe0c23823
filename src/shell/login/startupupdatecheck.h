#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The update check that the login panel's start-up gate runs before the first program of a new session
// may start, and that the Help menu runs on request. It emits checkFinished exactly once: true only when
// the updater has been started and the client is about to end, false for every other outcome.
//
// This is the seam to the update code: until that code provides its check (manifest retrieval, version
// decision, hand-over to the updater), the installed factory makes a check that finds no update, so every
// held session continues at once.
class StartupUpdateCheck : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<StartupUpdateCheck *(bool interactive)>;

    explicit StartupUpdateCheck(bool interactive, QObject *parent = nullptr);

    // A check made by the installed factory (the default one without a factory).
    static StartupUpdateCheck *create(bool interactive);
    // Replaces the factory; an empty one restores the default.
    static void setFactory(Factory factory);

    bool interactive() const { return m_interactive; }

    // Where the login already fetched the update manifest ("sftp:<host>:<file>"), or empty.
    QString loginManifestSource;

    // Starts the check.
    virtual void searchForUpdate();

    // The older self-update step that runs before every check; nothing waits for it.
    static void runLegacyUpdate();
    // Replaces that step; an empty one does nothing.
    static void setLegacyUpdate(std::function<void()> step);

Q_SIGNALS:
    void checkFinished(bool updateAvailable);

private:
    bool m_interactive;
};
