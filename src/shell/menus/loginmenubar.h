#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class DisplaySettingsMenu;
class LoginForm;
class QAction;
class QMenu;
class QMenuBar;

// The main window's menu bar as the login panel fills it: "&Options" with the per-PC preferences and
// "&Help" with the support entries. The entries run the panel's slots; the check marks are set here from
// the stored settings and kept consistent after each choice. Built once, by the panel's constructor.
// GUI thread.
class LoginMenuBar : public QObject
{
    Q_OBJECT

public:
    LoginMenuBar(LoginForm *panel, QMenuBar *bar);
    ~LoginMenuBar() override;

    QMenu *optionsMenu() const { return m_options; }
    QMenu *helpMenu() const { return m_help.get(); }
    DisplaySettingsMenu *displaySettings() const { return m_displaySettings; }

    QAction *autoUpdate() const { return m_autoUpdate; }
    QAction *rememberMenu() const { return m_rememberMenu; }
    QAction *toggleDebug() const { return m_toggleDebug; }

    // Checks the number format that the picture and separator stand for (none for an unknown pair).
    void setNumberFormatChecks(const QString &picture, const QString &separator);
    // The main menu style checks from "startMenuPosition": "tree" (also empty or "-1") or "menu", any
    // other text checks neither; "&Remember Main Menu" is shown only for "tree".
    void setMainMenuStyleChecks(const QString &position);
    // 0 Light, 1 Dark, 2 Automatic.
    void setThemeChecks(int theme);
    void setGroupingChecks(bool mdiEnabled);

private:
    void buildOptions(LoginForm *panel);
    void buildHelp(LoginForm *panel);
    void chooseGrouping(bool mdiEnabled);

    QMenu *m_options = nullptr;
    // The help menu has no parent (the panel's style sheet stays off it); this object owns it.
    std::unique_ptr<QMenu> m_help;
    DisplaySettingsMenu *m_displaySettings = nullptr;

    QAction *m_autoUpdate = nullptr;
    QAction *m_rememberMenu = nullptr;
    QList<QAction *> m_numberFormats;
    QAction *m_container = nullptr;
    QAction *m_tabs = nullptr;
    QAction *m_explorer = nullptr;
    QAction *m_pulldown = nullptr;
    QAction *m_themeAutomatic = nullptr;
    QAction *m_themeLight = nullptr;
    QAction *m_themeDark = nullptr;
    QAction *m_toggleDebug = nullptr;
};
