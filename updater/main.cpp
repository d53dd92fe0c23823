/*
 * Chooses between two runs: verify-and-launch, which returns before any lock or window exists, and
 * the update window, which gets the handed-over password and drives the rest from the event loop.
 */
#include "nyxupdate.h"
#include "verifyandlaunch.h"

#include "core/update/updatelock.h"
#include "core/updater/handoverpassword.h"
#include "core/updater/updaterarguments.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The password comes before anything else reads standard input or a window appears.
    QStringList rawArguments;
    // Starts at 1 because argv[0] is the program itself, which the parser must not see as an
    // argument.
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const NYX::UpdaterArguments arguments = NYX::UpdaterArguments::parse(rawArguments);

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QApplication::setOrganizationDomain(QStringLiteral(NYX_MAKER_DOMAIN));
    QApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));

    if (arguments.verifyAndLaunch)
        return runVerifyAndLaunch();

    // Taken before the window exists and dropped on quitting; paths that start a client or leave
    // by std::exit() remove it themselves.
    NYX::writeUpdateLock();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { NYX::removeUpdateLock(); });
    const QString password = NYX::readHandoverPassword();

    NYXUpdate window(arguments.user, password, arguments.server);
    window.writePatchLog(QStringLiteral("[DEBUG] user: %1 - password: <redacted> - server: %2")
                             .arg(arguments.user, arguments.server));
    window.start(arguments.hasManifestOption, arguments.manifestPath);
    return app.exec();
}
