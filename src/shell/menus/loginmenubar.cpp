/*
 * Fills the login panel's menu bar with "&Options" and "&Help" and keeps their check marks in step
 * with the stored settings. The constructor builds both menus and then adds them to the bar. A
 * click runs a slot of the panel, or a lambda here that stores the choice or changes the MDI mode.
 * The setters for the check marks serve the first display and later updates alike. They use
 * setChecked, which does not emit triggered, so correcting a mark starts no action.
 */
#include "shell/menus/loginmenubar.h"

#include "core/settings/localsettings.h"
#include "shell/login/loginform.h"
#include "shell/menus/displaysettingsmenu.h"
#include "shell/menus/numberformat.h"
#include "shell/support/olderclientlauncher.h"
#include "windows/containers/containermanager.h"
#include "appearance/theme/thememanager.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QMenuBar>

namespace {

const QString updateWithoutAskKey = QStringLiteral("updateWithoutAsk");
const QString rememberMainMenuKey = QStringLiteral("rememberMainMenu");
const QString screenFormatKey = QStringLiteral("screenFormat");
const QString separatorKey = QStringLiteral("setDBMONEY");
const QString startMenuPositionKey = QStringLiteral("startMenuPosition");
const QString missingValue = QStringLiteral("-1");
const QString treeStyle = QStringLiteral("tree");
const QString menuStyle = QStringLiteral("menu");
// Only a stored 2 turns an option off: "-1" and text that is no number (read as 0) both leave it
// on.
constexpr int offValue = 2;

// The menu owns the action. Entries toggle one by one, as there is no QActionGroup, so a menu
// where one entry excludes the others needs all its marks set again after a click.
QAction *checkable(QMenu *menu, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    return action;
}

int localNumber(const QString &key)
{
    return NYX::readLocalSetting(QString(), key).toInt();
}

} // namespace

// The bar does not take ownership of menus added to it: the options menu is deleted with the
// panel, its parent, and the help menu with this object.
LoginMenuBar::LoginMenuBar(LoginForm *panel, QMenuBar *bar)
    : QObject(panel)
    , m_help(std::make_unique<QMenu>(QStringLiteral("&Help")))
{
    m_options = new QMenu(tr("&Options"), panel);
    buildOptions(panel);
    buildHelp(panel);
    bar->addMenu(m_options);
    bar->addMenu(m_help.get());
}

// Defined here because the header only declares QMenu, and destroying the unique_ptr needs the
// complete type.
LoginMenuBar::~LoginMenuBar() = default;

void LoginMenuBar::buildOptions(LoginForm *panel)
{
    m_autoUpdate = checkable(m_options, tr("&Install Updates Automatically"));
    m_autoUpdate->setChecked(localNumber(updateWithoutAskKey) != offValue);
    connect(m_autoUpdate, &QAction::triggered, panel, &LoginForm::setAutoUpdate);

    m_options->addSeparator();
    m_rememberMenu = checkable(m_options, tr("&Remember Main Menu"));
    m_rememberMenu->setChecked(localNumber(rememberMainMenuKey) != offValue);
    connect(m_rememberMenu, &QAction::triggered, panel, &LoginForm::setRememberMenu);

    m_options->addSeparator();
    QAction *reset = m_options->addAction(tr("Reset Screen &Forms"));
    reset->setStatusTip(tr("Reset the settings.ini from the NYX"));
    connect(reset, &QAction::triggered, panel, &LoginForm::removeIni);

    m_options->addSeparator();
    QAction *office = m_options->addAction(tr("&Change Default Office Software"));
    connect(office, &QAction::triggered, panel, &LoginForm::setOfficeInstallation);

    m_options->addSeparator();
    QMenu *numberFormat = m_options->addMenu(tr("&Number Format"));
    numberFormat->menuAction()->setStatusTip(tr("Set the Format"));
    const QStringList labels = NYX::NumberFormat::choiceLabels();
    const QStringList values = NYX::NumberFormat::choiceValues();
    // Labels and values are parallel lists, so an index means the same choice in both, and
    // m_numberFormats keeps that order for setNumberFormatChecks. Each lambda holds its own copy
    // of the value.
    for (int i = 0; i < labels.size(); ++i) {
        QAction *choice = checkable(numberFormat, labels.at(i));
        const QString value = values.at(i);
        connect(choice, &QAction::triggered, panel, [panel, value] { panel->setFormat(value); });
        m_numberFormats.append(choice);
    }
    // With "-1" as the stored picture both settings are written, so that the pair fits together
    // and stands for the first entry, "1.234,56". An empty picture is not replaced and checks
    // nothing.
    if (NYX::readLocalSetting(QString(), screenFormatKey) == missingValue) {
        NYX::writeLocalSetting(QString(), screenFormatKey, NYX::NumberFormat::groupedPicture);
        NYX::writeLocalSetting(QString(), separatorKey, NYX::NumberFormat::defaultSeparator);
    }
    setNumberFormatChecks(NYX::readLocalSetting(QString(), screenFormatKey),
                          NYX::readLocalSetting(QString(), separatorKey));

    m_options->addSeparator();
    QMenu *grouping = m_options->addMenu(tr("&Window Grouping Mode"));
    grouping->menuAction()->setStatusTip(tr("Select how windows are grouped"));
    m_container = checkable(grouping, tr("&Container"));
    m_tabs = checkable(grouping, tr("&Tabs"));
    connect(m_container, &QAction::triggered, this, [this] { chooseGrouping(true); });
    connect(m_tabs, &QAction::triggered, this, [this] { chooseGrouping(false); });
    // The signal brings in mode changes made elsewhere; the call below sets the marks for the mode
    // already in force.
    connect(ContainerManager::instance(), &ContainerManager::mdiEnabledChanged, this,
            &LoginMenuBar::setGroupingChecks);
    setGroupingChecks(ContainerManager::instance()->isMdiEnabled());

    m_options->addSeparator();
    QMenu *style = m_options->addMenu(tr("&Main Menu Style"));
    style->menuAction()->setStatusTip(tr("Select how the main menu is shown"));
    m_explorer = checkable(style, tr("&Explorer (Tree)"));
    m_pulldown = checkable(style, tr("&Pulldown (Menu Bar)"));
    // Both connections keep a copy of this lambda, so it may outlive the function. The position is
    // stored before the panel updates its checks.
    const auto chooseStyle = [panel](const QString &position) {
        NYX::writeLocalSetting(QString(), startMenuPositionKey, position);
        panel->updateMainMenuChecks();
    };
    connect(m_explorer, &QAction::triggered, panel, [chooseStyle] { chooseStyle(treeStyle); });
    connect(m_pulldown, &QAction::triggered, panel, [chooseStyle] { chooseStyle(menuStyle); });
    // Sets m_rememberMenu, m_explorer and m_pulldown, so all three must exist by now; an earlier
    // call would go through null pointers.
    setMainMenuStyleChecks(NYX::readLocalSetting(QString(), startMenuPositionKey));

    m_options->addSeparator();
    m_displaySettings = new DisplaySettingsMenu(panel, m_options);

    m_options->addSeparator();
    QMenu *theme = m_options->addMenu(tr("&Theme"));
    theme->menuAction()->setStatusTip(tr("Select application theme"));
    m_themeAutomatic = checkable(theme, tr("&Automatic (System)"));
    m_themeLight = checkable(theme, tr("&Light"));
    m_themeDark = checkable(theme, tr("&Dark"));
    connect(m_themeAutomatic, &QAction::triggered, panel, &LoginForm::setThemeAutomatic);
    connect(m_themeLight, &QAction::triggered, panel, &LoginForm::setThemeLight);
    connect(m_themeDark, &QAction::triggered, panel, &LoginForm::setThemeDark);
    setThemeChecks(ThemeManager::instance()->theme());
}

void LoginMenuBar::buildHelp(LoginForm *panel)
{
    QMenu *help = m_help.get();
    connect(help->addAction(tr("&Documentation")), &QAction::triggered, panel, &LoginForm::showDocumentation);

    help->addSeparator();
    m_toggleDebug = checkable(help, tr("&Toggle Debug"));
    // Uses toggled, not triggered, so the panel also hears of a change made by setChecked through
    // toggleDebug().
    connect(m_toggleDebug, &QAction::toggled, panel, &LoginForm::debugToggle);

    help->addSeparator();
    connect(help->addAction(tr("Send &Message to KORVEL")), &QAction::triggered, panel,
            &LoginForm::sendMessageWidget);
    connect(help->addAction(tr("&QuickSupport")), &QAction::triggered, panel, &LoginForm::openQuickSupport);

    help->addSeparator();
    connect(help->addAction(tr("&Collect Support Informations")), &QAction::triggered, panel,
            &LoginForm::collectSupportInformations);

    help->addSeparator();
    // The second separator belongs to the optional entry; without the entry, the one above already
    // divides the groups.
    if (OlderClientLauncher::isInstalled()) {
        connect(help->addAction(tr("&Start NYX3")), &QAction::triggered, panel, &LoginForm::openNyx3);
        help->addSeparator();
    }

    QAction *update = help->addAction(tr("&Search for Update"));
    update->setStatusTip(tr("Checks for new NYX updates"));
    connect(update, &QAction::triggered, panel, &LoginForm::checkForUpdate);

    help->addSeparator();
    connect(help->addAction(tr("&About NYX")), &QAction::triggered, panel, [panel] { panel->aboutNYX(); });
}

void LoginMenuBar::chooseGrouping(bool mdiEnabled)
{
    ContainerManager *manager = ContainerManager::instance();
    manager->setMdiEnabled(mdiEnabled);
    qDebug() << "NYX5: MDI mode" << (mdiEnabled ? "enabled" : "disabled");
    // Set from the manager's answer, and even when the mode stays the same: a click on the checked
    // "&Tabs" has already cleared its mark, and this call puts it back.
    setGroupingChecks(manager->isMdiEnabled());
}

void LoginMenuBar::setNumberFormatChecks(const QString &picture, const QString &separator)
{
    // An unknown pair gives -1, which equals no index, so the loop clears every mark.
    const int chosen = NYX::NumberFormat::choiceOf(picture, separator);
    for (int i = 0; i < m_numberFormats.size(); ++i)
        m_numberFormats.at(i)->setChecked(i == chosen);
}

void LoginMenuBar::setMainMenuStyleChecks(const QString &position)
{
    const bool tree = position.isEmpty() || position == missingValue || position == treeStyle;
    m_explorer->setChecked(tree);
    m_pulldown->setChecked(position == menuStyle);
    // Hiding the entry leaves its check mark and the stored setting as they are.
    m_rememberMenu->setVisible(tree);
}

void LoginMenuBar::setThemeChecks(int theme)
{
    // A value that is none of the three clears all the marks.
    m_themeAutomatic->setChecked(theme == ThemeManager::System);
    m_themeLight->setChecked(theme == ThemeManager::Light);
    m_themeDark->setChecked(theme == ThemeManager::Dark);
}

void LoginMenuBar::setGroupingChecks(bool mdiEnabled)
{
    m_container->setChecked(mdiEnabled);
    m_tabs->setChecked(!mdiEnabled);
}
