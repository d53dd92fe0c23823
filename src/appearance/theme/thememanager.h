#pragma once

#include <QObject>

// Owner of the appearance mode: light, dark or following the system. Keeps the configured mode in the
// per-user store ("appearance/theme" of "Korvel AG" / "Korvel Desktop Client"), installs the
// application style and palette of the theme in force, sets the dark flag the colour roles read, and
// tells listeners when the theme changed. The main window applies the theme once at start-up. One
// instance per process, created on first use; GUI thread only.
class ThemeManager : public QObject
{
    Q_OBJECT

public:
    enum Theme { Light = 0, Dark = 1, System = 2 };
    Q_ENUM(Theme)

    // The manager; the first call reads the configured mode (values outside 0..2 mean System) and starts
    // following the system colour scheme. No theme is applied here.
    static ThemeManager *instance();

    Theme theme() const { return m_theme; }

    // Stores, applies and announces a new mode; the mode already configured changes nothing.
    void setTheme(Theme theme);

    // Installs the style, the palette and the dark flag of the theme in force.
    void applyTheme();

    // Light or Dark: the configured mode, or for System what the desktop asks for.
    Theme effectiveTheme() const;

Q_SIGNALS:
    // Carries the theme in force (Light or Dark, never System).
    void themeChanged(ThemeManager::Theme newTheme);

private:
    explicit ThemeManager(QObject *parent = nullptr);
    void onSystemSchemeChanged();

    Theme m_theme = System;
};
