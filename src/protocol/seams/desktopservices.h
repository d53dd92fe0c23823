#pragma once

#include <QString>

#include <functional>

class QObject;

// What the frontcalls need of the desktop beyond the screen controller's slots: the hosting windows, the
// window model's MDI mode, the toast anchor, the field-help bubble, the recent-record store and the VPN
// agent set-up. The GUI layers install the services they have with the setters (once, on the GUI thread,
// before the first connection); a service nobody installed logs once and answers as the desktop would
// without it.
class DesktopServices
{
public:
    // Longest wait of a protocol worker for a service that runs on the GUI thread.
    static constexpr int guiCallTimeoutMs = 5000;

    // Runs on the GUI thread: saves every visible hosting window and its forms into settings.ini.
    using SaveHostingWindows = std::function<void()>;
    // Any thread: whether windows are grouped in MDI module containers.
    using MdiEnabled = std::function<bool()>;
    // Runs on the GUI thread: the current form of the controller becomes the toast anchor (nothing when
    // the controller has none).
    using AnchorToasts = std::function<void(QObject *controller)>;
    // Runs on the GUI thread: replaces a shown field-help bubble by one with this title and text.
    using ShowFieldHelp = std::function<void(const QString &title, const QString &text)>;
    // Called on the protocol worker: puts a record at the front of the quick search's recent records.
    using AddRecentRecord =
        std::function<void(const QString &firma, const QString &userId, const QString &program,
                           const QString &tableName, int seriell, const QString &id, const QString &text)>;
    // Called on the protocol worker: sets up the VPN agent; "already", "skipped", "started" or "error".
    using EnsureVpnAgent = std::function<QString(const QString &managementUrl, const QString &setupKey)>;

    static void setSaveHostingWindows(SaveHostingWindows service);
    static void setMdiEnabled(MdiEnabled service);
    static void setAnchorToasts(AnchorToasts service);
    static void setShowFieldHelp(ShowFieldHelp service);
    static void setAddRecentRecord(AddRecentRecord service);
    static void setEnsureVpnAgent(EnsureVpnAgent service);

    // From a protocol worker: saves the hosting windows on the GUI thread and waits for it, at most the
    // bound. False when it did not finish in time (logged).
    static bool saveHostingWindows(int timeoutMs = guiCallTimeoutMs);
    // False while no window model says otherwise.
    static bool mdiEnabled();
    // Queued on the controller's thread, behind the calls already posted to it.
    static void anchorToasts(QObject *controller);
    // Queued on the GUI thread (through the application object).
    static void showFieldHelp(const QString &title, const QString &text);
    static void addRecentRecord(const QString &firma, const QString &userId, const QString &program,
                                const QString &tableName, int seriell, const QString &id,
                                const QString &text);
    // Without an installer: "error" when either value is empty once trimmed, else "skipped". The key is
    // never logged.
    static QString ensureVpnAgent(const QString &managementUrl, const QString &setupKey);

    DesktopServices() = delete;
};
