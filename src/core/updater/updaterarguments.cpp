/*
 * Translates the argument list into plain fields in one pass, with the verify mode taking
 * precedence over the rest. For "anna", "host", "--manifest=/tmp/m.xml" it gives the user, the
 * server and the path "/tmp/m.xml".
 */
#include "core/updater/updaterarguments.h"

namespace NYX {

namespace {

const QLatin1String kVerifyOption("--verify-and-launch");
const QLatin1String kManifestOption("--manifest=");

} // namespace

UpdaterArguments UpdaterArguments::parse(const QStringList &arguments)
{
    UpdaterArguments parsed;
    if (arguments.contains(kVerifyOption)) {
        parsed.verifyAndLaunch = true;
        return parsed;
    }
    if (arguments.size() >= 2) {
        parsed.user = arguments.at(0);
        parsed.server = arguments.at(1);
    }
    for (const QString &argument : arguments) {
        if (argument.startsWith(kManifestOption)) {
            parsed.manifestPath = argument.mid(kManifestOption.size());
            // Kept apart from the path, so that "--manifest=" with nothing behind it still differs
            // from no option at all.
            parsed.hasManifestOption = true;
            break;
        }
    }
    return parsed;
}

} // namespace NYX
