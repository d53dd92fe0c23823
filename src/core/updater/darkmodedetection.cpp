/*
 * Decides between dark and light by asking sources in order of precedence: the GTK theme name, the
 * KDE colour scheme, the GNOME setting and at last the brightness of the Qt palette. A source that
 * cannot tell yields no value and passes the question on; the palette always answers. The decision
 * is kept apart from the gathering of its inputs, so it can run on given values.
 */
#include "core/updater/darkmodedetection.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

namespace NYX {

namespace {

constexpr int kGsettingsTimeoutMs = 500;
// Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
constexpr int kLightnessMiddle = 128;

std::optional<bool> fromKde(const QString &kdeGlobals)
{
    static const QRegularExpression scheme(QStringLiteral("ColorScheme\\s*=\\s*(\\S+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = scheme.match(kdeGlobals);
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = match.captured(1).toLower();
    std::fprintf(stderr, "[PATCHER] KDE ColorScheme: %s\n", qPrintable(name));
    // Dark has to be tested first: "ColorScheme=BreezeDark" becomes "breezedark", which also
    // contains "breeze" and would otherwise count as light.
    if (name.contains(QLatin1String("dark")))
        return true;
    if (name.contains(QLatin1String("light")) || name.contains(QLatin1String("breeze")))
        return false;
    return std::nullopt;
}

std::optional<bool> fromGsettings(const QString &answer)
{
    if (answer.isNull())
        return std::nullopt;
    std::fprintf(stderr, "[PATCHER] gsettings color-scheme: %s\n", qPrintable(answer));
    if (answer.contains(QLatin1String("dark")))
        return true;
    // The setting "default" is taken as light, so the palette is not consulted for it.
    if (answer.contains(QLatin1String("light")) || answer.contains(QLatin1String("default")))
        return false;
    return std::nullopt;
}

QString readKdeGlobals()
{
    QFile file(QDir::homePath() + QStringLiteral("/.config/kdeglobals"));
    // A missing file gives an empty text, in which the scheme pattern finds nothing, so KDE is
    // passed over.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString askGsettings()
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"),
                    {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme")});
    // Blocks the caller for up to 500 ms. A program that cannot be started also ends up here, and
    // kill() then has nothing to do. After a time-out, the second wait lets the killed process end
    // before the QProcess is destroyed.
    if (!gsettings.waitForFinished(kGsettingsTimeoutMs) || gsettings.exitStatus() != QProcess::NormalExit) {
        gsettings.kill();
        gsettings.waitForFinished();
        return {}; // a null text: the source gave nothing
    }
    return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
}

} // namespace

bool darkModeFrom(const QString &gtkTheme, const QString &kdeGlobals,
                  const std::function<QString()> &gsettingsAnswer, int paletteWindowLightness)
{
    // This source can only say dark; a theme such as "Adwaita" settles nothing and the next source
    // is asked.
    if (gtkTheme.toLower().contains(QLatin1String("dark")))
        return true;
    if (const auto kde = fromKde(kdeGlobals))
        return *kde;
    // The answer comes through a function so that the process is started just when GTK and KDE
    // have left the question open.
    if (const auto gnome = fromGsettings(gsettingsAnswer()))
        return *gnome;
    std::fprintf(stderr, "[PATCHER] Palette window lightness: %d\n", paletteWindowLightness);
    return paletteWindowLightness < kLightnessMiddle;
}

bool detectDarkMode()
{
    // Reading the palette needs a QGuiApplication, so this must be called after one has been
    // created.
    return darkModeFrom(qEnvironmentVariable("GTK_THEME"), readKdeGlobals(), askGsettings,
                        QGuiApplication::palette().color(QPalette::Window).lightness());
}

} // namespace NYX
