/*
 * Runs the client from process start to exit. runClient either prints a verify report and ends, or
 * prepares logging, settings, libssh, fonts and types, builds the MainFrame, starts its listener
 * and enters the event loop. Part of the order is fixed by Qt: the application attributes come
 * before the QApplication, and widgets and timers after it.
 */
#include "shell/startup/startupsequence.h"

#include "core/incident/incidentreporter.h"
#include "core/log/diagnosticlogwriter.h"
#include "core/platform/appdatapaths.h"
#include "core/platform/crashhandler.h"
#include "core/settings/displaysettings.h"
#include "core/settings/graphicmode.h"
#include "core/settings/settingsini.h"
#include "core/startup/pendingcrashreport.h"
#include "core/startup/programpath.h"
#include "core/startup/qtmessagehandler.h"
#include "core/startup/sessionmarker.h"
#include "core/startup/settingsrepair.h"
#include "core/startup/startupenvironment.h"
#include "core/startup/startuplines.h"
#include "core/startup/stderrlog.h"
#include "core/startup/tempstylefiles.h"
#include "core/startup/terminatehandler.h"
#include "core/update/installationverify.h"
#include "core/update/updatelock.h"
#include "documents/reportengine.h"
#include "protocol/seams/picssearchpaths.h"
#include "protocol/trace/protocoltrace.h"
#include "shell/fatal/fatalerrordialog.h"
#include "shell/mainframe/mainframe.h"
#include "shell/login/downloadmanagercheck.h"
#include "shell/mainframe/systemproxy.h"
#include "shell/startup/installationcheckstep.h"
#include "shell/startup/startuphooks.h"

#include <QApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QModelIndex>
#include <QTimer>
#include <QTranslator>

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <cstdio>
#include <unistd.h>

namespace NYX {

namespace {

constexpr char kOrganisation[] = "KORVEL";
constexpr char kOrganisationDomain[] = "korvel.de";
constexpr char kApplication[] = "NYX - Korvel Desktop Client";
constexpr char kVerifyApplication[] = "NYX";
constexpr int kPendingCrashReportDelayMs = 8000;
constexpr int kStderrRotationIntervalMs = 60000;
constexpr int kTimestampIntervalMs = 10000;
constexpr int kCustomEventTypes[] = {1337, 1400, 1401};

// A QCoreApplication is enough here, so the check needs no display. The exit code is 0 for an
// intact installation and 1 otherwise.
int runVerifyMode(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QLatin1String(kOrganisation));
    QCoreApplication::setApplicationName(QLatin1String(kVerifyApplication));
    QCoreApplication app(argc, argv);
    return printVerifyReport().intact() ? 0 : 1;
}

void initialiseLibssh()
{
    // libssh wants the thread callbacks set before ssh_init.
    ssh_threads_set_callbacks(ssh_threads_get_noop());
    ssh_init();
}

void loadTranslator(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    const QString name = QStringLiteral("qt_") + QLocale::system().name();
    // For German in Germany the name is "qt_de_DE"; load also tries shorter names such as "qt_de".
    // A translator that finds no file is deleted at once, otherwise the application owns it.
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void registerTypes()
{
    // Reserves these numbers, so that a later registerEventType call is not given one of them.
    for (const int hint : kCustomEventTypes)
        QEvent::registerEventType(hint);
    // Registered so that these types can travel as arguments of queued connections.
    qRegisterMetaType<QStringList>("QStringList");
    qRegisterMetaType<QModelIndex>("QModelIndex");
    qRegisterMetaType<QDomDocument>("QDomDocument");
    qRegisterMetaType<QDomElement>("QDomElement");
}

// Starts the local listener unless the main window already started one for its -p port; true when the
// main window may be shown.
bool startListener(MainFrame &frame)
{
    if (frame.clientTcp())
        return frame.isListening();
    return frame.listenToPort(listenPortFromEnvironment());
}

void armTimers(QApplication &app)
{
    // The timers fire only while the event loop runs: this one once, after 8 seconds, the other
    // two again and again, every 60 and every 10 seconds.
    QTimer::singleShot(kPendingCrashReportDelayMs, &app, [] { sendPendingCrashReport(); });

    auto *rotation = new QTimer(&app);
    QObject::connect(rotation, &QTimer::timeout, &app, [] { rotateStderrLog(); });
    rotation->start(kStderrRotationIntervalMs);

    auto *timestamp = new QTimer(&app);
    QObject::connect(timestamp, &QTimer::timeout, &app, [] { writeTimestampLine(); });
    timestamp->start(kTimestampIntervalMs);
}

// Web views (browser windows, help pages, web fields) share OpenGL contexts; as root, Chromium starts only
// without its sandbox, which needs a user it can drop to.
void prepareWebEngine()
{
    // Has to be set before the QApplication is created, so runClient calls this function ahead of
    // it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArray("1"));
}

} // namespace

int runClient(int argc, char **argv)
{
    // The client never exchanges files in the shared temporary folder.
    Platform::ensurePrivateTempDir();

    defaultQuickBackendToSoftware();
    // Verify mode leaves here, before the log is opened or the session marker written.
    if (hasVerifyOption(argc, argv))
        return runVerifyMode(argc, argv);

    extractPendingCrashReport();
    openStderrLog();
    installTerminateHandler();
    installFatalErrorDialog();

    // The names select the store of a default QSettings, such as the one in
    // applyMdiFirstRunDefault, so they must be set before it is used.
    QCoreApplication::setOrganizationName(QLatin1String(kOrganisation));
    QCoreApplication::setOrganizationDomain(QLatin1String(kOrganisationDomain));
    QCoreApplication::setApplicationName(QLatin1String(kApplication));

    if (readGraphicMode() == 0)
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    applyScaleFactorSetting();
    prepareWebEngine();

    // Closing the last window does not end the event loop; that takes an explicit quit or exit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QApplication app(argc, argv);
    noteSessionStart();

    // Returns before the session marker is scanned or written, so a start during an update does
    // not reach those steps.
    if (isUpdateInProgress()) {
        QMessageBox::information(
            nullptr, QStringLiteral("NYX5"),
            QStringLiteral("NYX5 is being updated. Please wait a moment, then start it again."),
            QMessageBox::Ok);
        return 0;
    }

    // The scan comes before this run writes its own marker. aboutToQuit triggers the removal, so a
    // run that ends without that signal does not get there.
    scanPreviousSession();
    writeSessionMarker();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { removeSessionMarker(); });

    writeStartLines(app.arguments());
    initialiseLibssh();
    Platform::installCrashHandler();

    registerPicsSearchPaths();
    loadTranslator(app);
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/OpenSans-Regular.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/OpenSans-Semibold.ttf"));
    QApplication::setFont(applicationFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":pics/nyx.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("nyx5"));
    registerTypes();
    installDocumentServices();

    repairSettingsIni();
    runInstallationCheckWhenManifestChanged();

    auto *frame = new MainFrame;
    frame->restoreMainWindowGeometry();
    setProgramPath(QString::fromUtf8(argv[0]));

    applySystemProxy(frame);
    StartupHooks::applyMdiFirstRunDefault();
    StartupHooks::checkHelpChatStatus();
    StartupHooks::migrateDashboardSettings();
    DownloadManagerCheck::install();

    // If no listener is running the window is not shown here, yet the steps below still run.
    if (startListener(*frame)) {
        frame->show();
        frame->adjustSize();
        frame->activateWindow();
        frame->raise();
    }

    // Installed on the application, the filter sees the events of every object in the GUI thread,
    // so slow work in it would hold up the whole interface.
    app.installEventFilter(frame);
    setProtocolTraceDump(ProtocolTrace::dump);
    // Qt messages from the steps above, such as the MDI line of applyMdiFirstRunDefault, come
    // before this handler is in place.
    qInstallMessageHandler(qtMessageHandler);
    cleanupTempStyleFiles();
    armTimers(app);

    // aboutToQuit has been emitted by the time exec returns, so its handler has run before _exit,
    // which skips destructors and atexit handlers; the frame and the application object are never
    // destroyed.
    const int exitCode = app.exec();
    // Lines still queued for the logs, and stderr's buffer, go out before the process ends.
    NYX::flushDiagnosticLogs();
    ::_exit(exitCode);
}

} // namespace NYX
