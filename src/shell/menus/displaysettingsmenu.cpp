/*
 * Builds the display settings submenu and keeps its check marks in step with the stored settings.
 * Each value menu pairs a reader, which gives the current value as an integer, with a save
 * function that calls the login panel. Factors are handled as whole percentages, so entries and
 * stored values can be compared exactly. Nothing is checked at construction; refresh reads the
 * settings anew each time the menu is about to show.
 */
#include "shell/menus/displaysettingsmenu.h"

#include "core/settings/displaysettings.h"
#include "core/settings/localsettings.h"
#include "shell/login/loginform.h"
#include "windows/containers/containermanager.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <cmath>

namespace {

const QString nyxGroup = QStringLiteral("NYX");
const QString windowAnimationKey = QStringLiteral("windowAnimation");
const QString zebraRowsKey = QStringLiteral("zebraRows");
const QString automaticScale = QStringLiteral("auto");
constexpr int percent = 100;
constexpr int lastAnimation = 3;

// Rounds instead of truncating: 1.15 * 100 can come out just below 115 and would otherwise become
// 114, matching no entry.
int toPercent(double factor)
{
    return static_cast<int>(std::lround(factor * percent));
}

} // namespace

QString DisplaySettingsMenu::factorText(int value)
{
    // Shows a percentage as a factor with two decimals: 90 becomes "0.90".
    return QString::number(value / double(percent), 'f', 2);
}

DisplaySettingsMenu::DisplaySettingsMenu(LoginForm *panel, QMenu *parent)
    : QObject(panel)
{
    m_menu = parent->addMenu(tr("&Display Settings"));

    addValueMenu(tr("&Scale Factor"), 50, 150, 10, &factorText, &currentScaleFactor,
                 [panel](int value) { panel->saveScaleFactor(value); });
    addValueMenu(tr("&Field Width"), 50, 200, 10, &factorText, &currentFieldWidth,
                 [panel](int value) { panel->saveFieldWidth(value); });
    addValueMenu(
        tr("F&ont Size"), 6, 16, 1, [](int value) { return QString::number(value); }, &currentFontSize,
        [panel](int value) { panel->saveFontSize(value); });
    addValueMenu(
        tr("&Button Size"), 50, 150, 10, [](int value) { return QString::number(value) + u'%'; },
        &currentButtonSize, [panel](int value) { panel->saveButtonSize(value); });
    // The position in this list is the stored value, so the order must stay and lastAnimation must
    // be the last index; a larger one would make the label function read past the end.
    const QStringList animations = {tr("From the &right"), tr("From the &top"), tr("From the &bottom"),
                                    tr("&No animation")};
    // Kept as a member because refresh hides this submenu when MDI is off.
    m_windowAnimation = addValueMenu(
        tr("&Window Animation"), 0, lastAnimation, 1,
        [animations](int value) { return animations.at(value); }, &currentWindowAnimation,
        [panel](int value) { panel->saveWindowAnimation(value); });

    m_zebraRows = m_menu->addAction(tr("&Zebra Rows"));
    m_zebraRows->setCheckable(true);
    // Uses triggered, not toggled, so the setChecked call in refresh does not save the setting
    // again.
    connect(m_zebraRows, &QAction::triggered, panel, &LoginForm::saveZebraRows);

    connect(m_menu, &QMenu::aboutToShow, this, &DisplaySettingsMenu::refresh);
}

QMenu *DisplaySettingsMenu::addValueMenu(const QString &title, int minimum, int maximum, int step,
                                         const Label &label, const Reader &reader, const Save &save)
{
    QMenu *submenu = m_menu->addMenu(title);
    auto *group = new QActionGroup(submenu);
    group->setExclusive(true);
    // Both ends are included when the step fits: 50 to 150 by 10 gives eleven entries.
    for (int value = minimum; value <= maximum; value += step) {
        QAction *entry = submenu->addAction(label(value));
        entry->setCheckable(true);
        entry->setData(value);
        group->addAction(entry);
        // The reader runs at click time, so picking the value already in force saves nothing. The
        // functions are captured by value because the parameters end with this call.
        connect(entry, &QAction::triggered, this, [reader, save, value] {
            if (reader() != value)
                save(value);
        });
    }
    // The group is stored with its reader so that refresh can handle all value menus in one loop.
    m_valueMenuReaders.append({reader, group});
    return submenu;
}

void DisplaySettingsMenu::refresh()
{
    m_windowAnimation->menuAction()->setVisible(ContainerManager::instance()->isMdiEnabled());
    for (const auto &[reader, group] : std::as_const(m_valueMenuReaders)) {
        const int current = reader();
        // A stored value off the grid leaves every entry unchecked.
        for (QAction *entry : group->actions())
            entry->setChecked(entry->data().toInt() == current);
    }
    // A missing or non-numeric setting converts to 0 and leaves the entry unchecked.
    m_zebraRows->setChecked(NYX::readLocalSetting(nyxGroup, zebraRowsKey).toInt() == 1);
}

int DisplaySettingsMenu::currentScaleFactor()
{
    // A stored number wins; an empty value or "auto" falls back to the environment variable, and
    // without that to 100. A stored "1.2" gives 120.
    QString text = NYX::readDisplaySetting(QStringLiteral("Display/scaleFactor")).toString();
    if (text.isEmpty() || text == automaticScale)
        text = qEnvironmentVariable("QT_SCALE_FACTOR");
    if (text.isEmpty())
        return percent;
    return toPercent(text.toDouble());
}

int DisplaySettingsMenu::currentFieldWidth()
{
    return toPercent(NYX::fieldSizeFactor());
}

int DisplaySettingsMenu::currentFontSize()
{
    return NYX::readDisplaySetting(QStringLiteral("Display/fontSize"), NYX::defaultFontSize()).toInt();
}

int DisplaySettingsMenu::currentButtonSize()
{
    return toPercent(NYX::readDisplaySetting(QStringLiteral("Display/buttonScale"), 1.0).toDouble());
}

int DisplaySettingsMenu::currentWindowAnimation()
{
    bool ok = false;
    // Missing, non-numeric and out-of-range values all give 0, the first entry: "2" stays 2, while
    // 4 becomes 0.
    const int value = NYX::readLocalSetting(nyxGroup, windowAnimationKey).toInt(&ok);
    return ok && value >= 0 && value <= lastAnimation ? value : 0;
}
