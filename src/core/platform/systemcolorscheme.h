#pragma once

#include <QObject>

namespace NYX::Platform {

// Whether the desktop asks applications for a dark or a light look.
//
// On POSIX desktops the environment variable NYX_SYSTEM_COLOR_SCHEME ("dark" or "light", any case) is
// the answer when it holds one of these words; otherwise the lightness of the window colour of the
// platform palette decides (below the middle is dark). The platform palette is only observable while
// the application has not installed a palette of its own, so the answer taken then is kept afterwards.
// On Windows the same class reads the app mode ("AppsUseLightTheme") of the current user.
//
// The scheme is looked at again whenever a theme-change event reaches any object of the application;
// schemeChanged is emitted when the answer differs from the one before. GUI thread only.
class SystemColorScheme : public QObject
{
    Q_OBJECT

public:
    enum class Scheme { Light, Dark };
    Q_ENUM(Scheme)

    // The process-wide instance, created on first use (it watches the application object from then on).
    static SystemColorScheme *instance();

    Scheme scheme() const { return m_scheme; }
    bool isDark() const { return m_scheme == Scheme::Dark; }

    // Reads the scheme again and emits schemeChanged when it moved; the theme-change events call it.
    void refresh();

Q_SIGNALS:
    void schemeChanged(NYX::Platform::SystemColorScheme::Scheme scheme);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SystemColorScheme(QObject *parent = nullptr);

    // The platform's answer right now (systemcolorscheme_posix.cpp or its Windows counterpart).
    Scheme readScheme();

    Scheme m_scheme = Scheme::Light;
    int m_platformWindowLightness = -1; // -1 until the platform palette was seen
};

} // namespace NYX::Platform
