#include "core/platform/systemcolorscheme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

namespace NYX::Platform {

namespace {

const char kSchemeVariable[] = "NYX_SYSTEM_COLOR_SCHEME";
// HSL lightness (0..255) below which a window colour counts as dark.
constexpr int kDarkLightnessLimit = 128;

} // namespace

SystemColorScheme::Scheme SystemColorScheme::readScheme()
{
    const QString wanted = qEnvironmentVariable(kSchemeVariable).trimmed().toLower();
    if (wanted == QLatin1String("dark"))
        return Scheme::Dark;
    if (wanted == QLatin1String("light"))
        return Scheme::Light;

    // Once the client sets its own palette, the application palette shows the client's theme, not the
    // desktop's; keep the last platform palette seen.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
        !QCoreApplication::testAttribute(Qt::AA_SetPalette))
        m_platformWindowLightness = QGuiApplication::palette().color(QPalette::Window).lightness();

    if (m_platformWindowLightness >= 0 && m_platformWindowLightness < kDarkLightnessLimit)
        return Scheme::Dark;
    return Scheme::Light;
}

} // namespace NYX::Platform
