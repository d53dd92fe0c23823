/*
 * Keeps the chosen theme mode and applies it to the whole application. The constructor loads the
 * stored mode; setTheme() and a change of the system scheme both lead through applyTheme(), and
 * themeChanged follows once flag, style and palette are in place, so listeners can read the new
 * colours right away. The constructor itself applies nothing, so applyTheme() has to be called
 * once at start.
 */
#include "appearance/theme/thememanager.h"

#include "core/platform/systemcolorscheme.h"
#include "core/settings/displaysettings.h"
#include "appearance/theme/themeflag.h"
#include "appearance/theme/themepalettes.h"

#include <QApplication>
#include <QDebug>
#include <QProxyStyle>
#include <QSettings>
#include <QStyleFactory>
#include <QWidget>

namespace {

const char kSettingsOrganisation[] = "Korvel AG";
const char kSettingsApplication[] = "Korvel Desktop Client";
const char kThemeKey[] = "appearance/theme";
const char kBaseStyle[] = "Fusion";
// Compared by inherits() with class names in the meta-object, so renaming the widget class would
// silently lose the larger indicator.
const char kCheckBoxFieldClass[] = "CheckBox";
constexpr int kCheckBoxIndicatorSize = 17;

QSettings themeSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kSettingsOrganisation),
                     QLatin1String(kSettingsApplication));
}

// Fusion with the client's text cursor width and the larger indicator of the check-box field widget.
class NyxAppStyle : public QProxyStyle
{
public:
    explicit NyxAppStyle(QStyle *style)
        : QProxyStyle(style)
    {
    }
    ~NyxAppStyle() override = default;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return NYX::cursorWidth();
        // Qt may ask for a metric without a widget; such calls get Fusion's size.
        if ((metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) && widget &&
            widget->inherits(kCheckBoxFieldClass))
            return kCheckBoxIndicatorSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

ThemeManager *ThemeManager::instance()
{
    // Lives as long as the process; the process ends without running static destructors.
    static ThemeManager *s_instance = new ThemeManager;
    return s_instance;
}

ThemeManager::ThemeManager(QObject *parent)
    : QObject(parent)
{
    const int stored = themeSettings().value(QLatin1String(kThemeKey), int(System)).toInt();
    // Checked before the cast: a stored 7 or -1 becomes System. Text that is no number reads as 0,
    // which is Light.
    m_theme = (stored >= Light && stored <= System) ? Theme(stored) : System;
    connect(NYX::Platform::SystemColorScheme::instance(), &NYX::Platform::SystemColorScheme::schemeChanged,
            this, &ThemeManager::onSystemSchemeChanged);
}

void ThemeManager::setTheme(Theme theme)
{
    if (theme == m_theme)
        return;
    // Set first, because applyTheme() and effectiveTheme() work from this member.
    m_theme = theme;
    QSettings settings = themeSettings();
    settings.setValue(QLatin1String(kThemeKey), int(theme));
    settings.sync();
    applyTheme();
    Q_EMIT themeChanged(effectiveTheme());
}

ThemeManager::Theme ThemeManager::effectiveTheme() const
{
    if (m_theme == Light || m_theme == Dark)
        return m_theme;
    return NYX::Platform::SystemColorScheme::instance()->isDark() ? Dark : Light;
}

void ThemeManager::applyTheme()
{
    const bool dark = effectiveTheme() == Dark;
    // The flag comes before style and palette: setting those sends change events to widgets, whose
    // handlers may already ask for colour roles.
    setThemeDarkFlag(dark);
    // The application owns the style and disposes of the previous one.
    QApplication::setStyle(new NyxAppStyle(QStyleFactory::create(QLatin1String(kBaseStyle))));
    if (dark) {
        qDebug("ThemeManager: Applying dark theme");
        QApplication::setPalette(darkPalette());
    } else {
        qDebug("ThemeManager: Applying light theme");
        QApplication::setPalette(lightPalette());
    }
}

void ThemeManager::onSystemSchemeChanged()
{
    // A fixed Light or Dark mode does not depend on the desktop, so the change is ignored.
    if (m_theme != System)
        return;
    applyTheme();
    Q_EMIT themeChanged(effectiveTheme());
}
