/*
 * Keeps one set of replaceable functions for the process and calls them on behalf of protocol
 * code. Setters and callers meet in a single mutex-guarded object: a caller copies the function
 * out under the lock and runs it after releasing it, so a slow service blocks no other. Depending
 * on the service, the call is made directly on the caller's thread, queued to another thread, or
 * queued and awaited with a bound. An empty function counts as not installed and leads to a fixed
 * answer.
 */
#include "protocol/seams/desktopservices.h"

#include "protocol/seams/guithreadcall.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <cstdio>

namespace {

struct Services
{
    // Guards all the members below; they are reached only through the helper functions that lock
    // it.
    QMutex mutex;
    DesktopServices::SaveHostingWindows saveHostingWindows;
    DesktopServices::MdiEnabled mdiEnabled;
    DesktopServices::AnchorToasts anchorToasts;
    DesktopServices::ShowFieldHelp showFieldHelp;
    DesktopServices::AddRecentRecord addRecentRecord;
    DesktopServices::EnsureVpnAgent ensureVpnAgent;
    QSet<QByteArray> reportedMissing;
};

// The object is created at the first call, which C++ makes thread-safe, so a setter may run before
// anything else here has been used.
Services &services()
{
    static Services instance;
    return instance;
}

// A copy of the installed service, taken under the lock, so it may run without it.
template<typename Service>
Service installed(Service Services::*member)
{
    Services &all = services();
    QMutexLocker locker(&all.mutex);
    return all.*member;
}

// Replaces what was installed before; an empty function takes the service away again. A call that
// already holds its copy still finishes with the old one.
template<typename Service>
void install(Service Services::*member, Service service)
{
    Services &all = services();
    QMutexLocker locker(&all.mutex);
    all.*member = std::move(service);
}

// The name is recorded under the same lock as the test, so each missing service is logged once per
// process even when several threads ask for it.
void reportMissingOnce(const char *service)
{
    Services &all = services();
    QMutexLocker locker(&all.mutex);
    const QByteArray name(service);
    if (all.reportedMissing.contains(name))
        return;
    all.reportedMissing.insert(name);
    qDebug("DesktopServices: no %s in this client yet, ignored", service);
}

} // namespace

void DesktopServices::setSaveHostingWindows(SaveHostingWindows service)
{
    install(&Services::saveHostingWindows, std::move(service));
}

void DesktopServices::setMdiEnabled(MdiEnabled service)
{
    install(&Services::mdiEnabled, std::move(service));
}

void DesktopServices::setAnchorToasts(AnchorToasts service)
{
    install(&Services::anchorToasts, std::move(service));
}

void DesktopServices::setShowFieldHelp(ShowFieldHelp service)
{
    install(&Services::showFieldHelp, std::move(service));
}

void DesktopServices::setAddRecentRecord(AddRecentRecord service)
{
    install(&Services::addRecentRecord, std::move(service));
}

void DesktopServices::setEnsureVpnAgent(EnsureVpnAgent service)
{
    install(&Services::ensureVpnAgent, std::move(service));
}

// Without a service there is nothing to wait for, so the answer is true and the caller goes on.
bool DesktopServices::saveHostingWindows(int timeoutMs)
{
    const SaveHostingWindows save = installed(&Services::saveHostingWindows);
    if (!save) {
        reportMissingOnce("hosting windows");
        return true;
    }
    // False also comes back at once when there is no application object. After a timeout the
    // posted save is not withdrawn and may still run later.
    if (NYX::runOnObjectThread(QCoreApplication::instance(), save, timeoutMs))
        return true;
    qWarning("DesktopServices: saving the hosting windows took longer than %d ms - going on without",
             timeoutMs);
    return false;
}

bool DesktopServices::mdiEnabled()
{
    const MdiEnabled enabled = installed(&Services::mdiEnabled);
    if (!enabled) {
        reportMissingOnce("module containers");
        return false;
    }
    // Runs on the calling thread, so the installed function must itself be fit for any thread.
    return enabled();
}

void DesktopServices::anchorToasts(QObject *controller)
{
    if (!controller)
        return;
    const AnchorToasts anchor = installed(&Services::anchorToasts);
    if (!anchor) {
        reportMissingOnce("toast anchor");
        return;
    }
    // The call is delivered later, when the controller may be gone; the pointer turns null then
    // and the service is not called.
    const QPointer<QObject> guard(controller);
    QMetaObject::invokeMethod(
        controller,
        [anchor, guard] {
            if (guard)
                anchor(guard.data());
        },
        Qt::QueuedConnection);
}

// A missing application object is treated like a missing service, since there would be no thread
// to queue the call on. Title and text are captured by value because the call runs after this
// method has returned.
void DesktopServices::showFieldHelp(const QString &title, const QString &text)
{
    const ShowFieldHelp show = installed(&Services::showFieldHelp);
    QCoreApplication *app = QCoreApplication::instance();
    if (!show || !app) {
        reportMissingOnce("field help");
        return;
    }
    QMetaObject::invokeMethod(
        app, [show, title, text] { show(title, text); }, Qt::QueuedConnection);
}

void DesktopServices::addRecentRecord(const QString &firma, const QString &userId, const QString &program,
                                      const QString &tableName, int seriell, const QString &id,
                                      const QString &text)
{
    const AddRecentRecord add = installed(&Services::addRecentRecord);
    if (!add) {
        reportMissingOnce("recent-record store");
        return;
    }
    // Runs on the calling thread and returns when the service has finished.
    add(firma, userId, program, tableName, seriell, id, text);
}

QString DesktopServices::ensureVpnAgent(const QString &managementUrl, const QString &setupKey)
{
    const EnsureVpnAgent ensure = installed(&Services::ensureVpnAgent);
    // An installed service gets both values untrimmed and its answer is passed on as it stands;
    // the checks below apply only without one.
    if (ensure)
        return ensure(managementUrl, setupKey);
    if (managementUrl.trimmed().isEmpty() || setupKey.trimmed().isEmpty()) {
        std::fprintf(stderr, ">>> NETBIRD_SETUP: management url or setup key missing - error\n");
        return QStringLiteral("error");
    }
    std::fprintf(stderr, ">>> NETBIRD_SETUP: no VPN agent installer in this client - skipped (url=%s)\n",
                 managementUrl.trimmed().toUtf8().constData());
    return QStringLiteral("skipped");
}
