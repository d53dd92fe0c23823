/*
 * Turns environment variables, the stored display setting and the arguments into start options.
 * scaleFactorFor and listenPortFrom decide from the values passed in, while small wrappers fetch
 * those values. applyScaleFactorSetting has to run before the QGuiApplication is constructed,
 * because Qt reads QT_SCALE_FACTOR then.
 */
#include "core/startup/startupenvironment.h"

#include "core/settings/displaysettings.h"

#include <algorithm>
#include <cstring>

namespace NYX {

namespace {

const QLatin1StringView kScaleFactorKey("Display/scaleFactor");
const QLatin1StringView kAutomaticScale("auto");

} // namespace

void defaultQuickBackendToSoftware()
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

bool hasVerifyOption(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verify") == 0)
            return true;
    }
    return false;
}

QByteArray scaleFactorFor(const QByteArray &environmentValue, const QString &displaySetting)
{
    if (!environmentValue.isEmpty())
        return environmentValue;
    if (displaySetting.isEmpty() || displaySetting == kAutomaticScale)
        return {};
    return displaySetting.toUtf8();
}

void applyScaleFactorSetting()
{
    const QByteArray factor = scaleFactorFor(
        qgetenv("NYX_SCALE_FACTOR"), readDisplaySetting(QString(kScaleFactorKey), QString()).toString());
    if (!factor.isEmpty())
        qputenv("QT_SCALE_FACTOR", factor);
}

quint16 listenPortFrom(const QByteArray &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok, 10);
    // toUInt alone also accepts a plus sign and surrounding white space; with this check "+2000"
    // gives the default port.
    const bool digitsOnly =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The range is checked before narrowing: 66560 cast to quint16 would become 1024 and pass as a
    // valid port.
    if (!ok || !digitsOnly || port < lowestListenPort || port > 65535)
        return defaultListenPort;
    return static_cast<quint16>(port);
}

quint16 listenPortFromEnvironment()
{
    return listenPortFrom(qgetenv("NYX_LISTEN_PORT"));
}

} // namespace NYX
