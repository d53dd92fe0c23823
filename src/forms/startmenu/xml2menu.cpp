/*
 * Builds a tree or a menu bar from a catalogue document and leads an activated entry back to its
 * exec text. readXML chooses the presentation, and buildNode walks the document recursively,
 * filling the list of items or actions in step with the list of exec texts; execAction relies on
 * their shared index. Each command is also offered to StartMenuNavigation. Restoring and saving
 * the expanded state derive the same keys from the group texts, and both need setForm to have been
 * called, since the settings group depends on the form's company.
 */
#include "forms/startmenu/xml2menu.h"

#include "core/log/functiontrace.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsgroupname.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "forms/formcontroller.h"
#include "forms/startmenu/startmenunavigation.h"
#include "appearance/theme/colorroles.h"

#include <QApplication>
#include <QDomDocument>
#include <QHeaderView>
#include <QMenuBar>
#include <QTreeWidget>

namespace {

const char kTraceClass[] = "XML2Menu";
const QLatin1String kTree("tree");
const QLatin1String kMenu("menu");
const QLatin1String kGroupElement("StartMenuGroup");
const QLatin1String kCommandElement("StartMenuCommand");
const QLatin1String kExpandedMarker("setAutoExpanded");
const QLatin1String kRememberKey("rememberMainMenu");
const QLatin1String kRememberOff("2");
constexpr int kTreeMinWidth = 250;
constexpr int kTreeMinHeight = 200;
// Levels whose expanded state is remembered.
constexpr int kRememberedLevels = 3;

// The placeholders are filled by number, not by place: font family and size are %6 and %7 although
// they stand before %3. The order of the arguments in readXML must follow these numbers.
const char kTreeStyle[] =
    "QTreeWidget { border: none; outline: none; margin-top: 2px; background-color: %1; color: %2; "
    "font-family: '%6'; font-size: %7pt; } QTreeView::item:selected { background-color: %3; color: %4; } "
    "QTreeView::item:hover:!selected { background-color: %5; } QTreeView::branch:selected { "
    "background-color: %3; } QTreeView::branch:has-children:!has-siblings:closed:selected, "
    "QTreeView::branch:closed:has-children:has-siblings:selected { border-image: none; image: "
    "url(:/pics/svg/branch-closed-black.svg); } QTreeView::branch:open:has-children:!has-siblings:selected, "
    "QTreeView::branch:open:has-children:has-siblings:selected { border-image: none; image: "
    "url(:/pics/svg/branch-open-black.svg); }";

const QLatin1String kPositionKey("startMenuPosition");

// Empty or "-1" means "tree".
QString normalisedPosition(const QString &position)
{
    return position.isEmpty() || position == QLatin1String("-1") ? QString(kTree) : position;
}

// Drops empty segments, so "/Sales//Orders/" becomes "Sales/Orders" and a group without text
// leaves no double slash in a key.
QString normalisedPath(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// The path "Sales/Orders" gives the key "Sales/Orders/setAutoExpanded".
QString expandedKey(const QString &path)
{
    return normalisedPath(path) + QLatin1Char('/') + kExpandedMarker;
}

// The items with children down to the remembered depth, each with its path.
void collectGroups(QTreeWidgetItem *item, const QString &parentPath, int level,
                   QList<QPair<QTreeWidgetItem *, QString>> *groups)
{
    // Top-level items come in as level 1, so levels 1 to 3 are collected and a call with level 4
    // returns at once. Commands and empty groups have no children and drop out here too.
    if (level > kRememberedLevels || item->childCount() == 0)
        return;
    const QString path = parentPath.isEmpty() ? item->text(0) : parentPath + QLatin1Char('/') + item->text(0);
    groups->append({item, path});
    for (int i = 0; i < item->childCount(); ++i)
        collectGroups(item->child(i), path, level + 1, groups);
}

QList<QPair<QTreeWidgetItem *, QString>> rememberedGroups(const QTreeWidget *tree)
{
    QList<QPair<QTreeWidgetItem *, QString>> groups;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collectGroups(tree->topLevelItem(i), QString(), 1, &groups);
    return groups;
}

} // namespace

XML2Menu::XML2Menu(const QString &position, const QString &formName)
    : m_position(normalisedPosition(position))
    , m_formName(formName)
{
    NYX::traceFunction(kTraceClass, "XML2Menu", "QString position, QString formName");
}

XML2Menu::~XML2Menu()
{
    // A presentation the form did not take (the setting changed under it) goes with the builder.
    if (m_tree && !m_tree->parent())
        delete m_tree.data();
    // Both members are guarded pointers, so a widget already destroyed by its parent reads as null
    // and is not deleted twice.
    if (m_menuBar && !m_menuBar->parent())
        delete m_menuBar.data();
}

void XML2Menu::setForm(FglForm *form)
{
    m_form = form;
}

bool XML2Menu::rememberingOff()
{
    // Only this one value switches remembering off; any other leaves it on.
    return NYX::readLocalSetting(QString(), kRememberKey) == kRememberOff;
}

QString XML2Menu::settingsGroup() const
{
    const FormController *handler = m_form ? m_form->screenHandler() : nullptr;
    QString company = handler ? handler->firma() : QString();
    // A blank company name falls back to the company id. Without a form or a handler the company
    // stays empty, and callers then neither read nor write anything.
    if (company.trimmed().isEmpty() && handler)
        company = handler->companyId();
    return NYX::contextSettingsKey(company, m_formName);
}

// Goes by the position given to the constructor, while readXML builds what the setting names. When
// the two differ, the pointer asked for was never filled and the result is null.
QWidget *XML2Menu::widget() const
{
    if (m_position == kTree)
        return m_tree;
    if (m_position == kMenu)
        return m_menuBar;
    return nullptr;
}

void XML2Menu::readXML(const QDomDocument &document)
{
    NYX::traceFunction(kTraceClass, "readXML", "QDomDocument document");
    // The commands of the previous catalogue must go before buildNode adds the new ones, or the
    // search would offer both.
    NYX::StartMenuNavigation::clear();
    // The presentation is read again: when the setting changed since the form was made, the form finds
    // no widget of its own presentation and shows no start menu.
    const QString position = normalisedPosition(NYX::readLocalSetting(QString(), kPositionKey));
    if (position == kTree) {
        m_tree = new QTreeWidget;
        const QFont font = QApplication::font();
        m_tree->setFont(font);
        m_tree->setMinimumSize(kTreeMinWidth, kTreeMinHeight);
        m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
        m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_tree->setHeaderHidden(true);
        m_tree->setStyleSheet(QString::fromLatin1(kTreeStyle)
                                  .arg(windowBackgroundColor().name(), textColor().name(),
                                       selectionBackgroundColor().name(), selectionTextColor().name(),
                                       hoverBackgroundColor().name(), font.family(),
                                       QString::number(font.pointSize())));
        // buildNode tells the presentations apart by whether m_tree is set, so the tree has to
        // exist before the walk. The signals are connected afterwards, so filling the tree cannot
        // trigger a save.
        buildNode(document, nullptr, nullptr);
        connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &XML2Menu::execAction);
        connect(m_tree, &QTreeWidget::itemExpanded, this, &XML2Menu::saveExpanded);
        connect(m_tree, &QTreeWidget::itemCollapsed, this, &XML2Menu::saveExpanded);
    } else if (position == kMenu) {
        m_menuBar = new QMenuBar;
        buildNode(document, nullptr, nullptr);
    }
}

// Handles the children of a node in document order. A null group stands for the top level, and of
// the two group arguments only the one for the current presentation is ever set.
void XML2Menu::buildNode(const QDomNode &node, QTreeWidgetItem *treeGroup, QMenu *menuGroup)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement element = child.toElement();
        if (element.isNull())
            continue;
        const QString text = element.attribute(QStringLiteral("text"));
        if (element.tagName() == kGroupElement) {
            QTreeWidgetItem *item = nullptr;
            QMenu *menu = nullptr;
            if (m_tree) {
                item = treeGroup ? new QTreeWidgetItem(treeGroup) : new QTreeWidgetItem(m_tree.data());
                item->setText(0, text);
            } else {
                // The ampersand makes the first letter the keyboard mnemonic: "Sales" becomes
                // "&Sales" and reacts to S.
                const QString title = QLatin1Char('&') + text;
                menu = menuGroup ? menuGroup->addMenu(title) : m_menuBar->addMenu(title);
            }
            buildNode(element, item, menu);
            continue;
        }
        if (element.tagName() == kCommandElement) {
            const QString exec = element.attribute(QStringLiteral("exec"));
            QString group;
            if (m_tree) {
                auto *item = treeGroup ? new QTreeWidgetItem(treeGroup) : new QTreeWidgetItem(m_tree.data());
                item->setText(0, text);
                item->setToolTip(0, text);
                m_commandItems.append(item);
                group = treeGroup ? treeGroup->text(0) : QString();
            } else {
                QAction *action = menuGroup ? menuGroup->addAction(QLatin1Char('&') + text)
                                            : m_menuBar->addAction(QLatin1Char('&') + text);
                connect(action, &QAction::triggered, this, &XML2Menu::execAction);
                m_commandActions.append(action);
                // The title carries the mnemonic mark added above; without it the search gets the
                // plain group name, as it does from the tree.
                group = menuGroup ? menuGroup->title().remove(QLatin1Char('&')) : QString();
            }
            // Appended once for each item or action, which keeps the indexes equal: the third
            // command has index 2 in both lists. Adding to one list alone would make later
            // commands send the wrong text.
            m_execs.append(exec);
            NYX::StartMenuNavigation::add(exec, text, group);
            continue;
        }
        // Any other element makes nothing, but its children are read.
        buildNode(element, treeGroup, menuGroup);
    }
}

void XML2Menu::execAction()
{
    NYX::traceFunction(kTraceClass, "execAction", "");
    // Serves the actions and the tree alike and tells them apart by sender(), so a direct call,
    // which has no sender, emits nothing.
    if (auto *action = qobject_cast<QAction *>(sender())) {
        const qsizetype at = m_commandActions.indexOf(action);
        if (at >= 0)
            Q_EMIT sendMenuCommand(m_execs.at(at));
        return;
    }
    if (!m_tree || sender() != m_tree)
        return;
    // The double-clicked item is the current one by now. Groups are not in the list, so for them
    // the index is -1 and nothing is sent.
    const qsizetype at = m_commandItems.indexOf(m_tree->currentItem());
    if (at >= 0)
        Q_EMIT sendMenuCommand(m_execs.at(at));
}

void XML2Menu::restoreExpanded()
{
    if (!m_tree || rememberingOff())
        return;
    const QString group = settingsGroup();
    if (group.isEmpty())
        return;
    const QHash<QString, QString> stored = NYX::readSettingsGroup(group);
    // setExpanded raises the signals connected to saveExpanded. Without this flag the first change
    // would write back a half-restored tree over the stored state.
    m_restoring = true;
    // A group with no stored key yields an empty string, which converts to 0, so it is collapsed;
    // "1" expands it.
    for (const auto &[item, path] : rememberedGroups(m_tree))
        item->setExpanded(stored.value(expandedKey(path)).toInt() != 0);
    m_restoring = false;
}

void XML2Menu::saveExpanded()
{
    // Changes made while the tree is not visible are not stored, nor are those made by
    // restoreExpanded.
    if (m_restoring || !m_tree || rememberingOff() || !m_tree->isVisible())
        return;
    const QString group = settingsGroup();
    if (group.isEmpty())
        return;
    QHash<QString, QString> keys;
    // Every remembered group is written on each change, not just the one toggled. Groups with the
    // same path share a key, and the last in tree order decides its value.
    for (const auto &[item, path] : rememberedGroups(m_tree))
        keys.insert(expandedKey(path), item->isExpanded() ? QStringLiteral("1") : QStringLiteral("0"));
    NYX::writeSettingsKeySet(group, kExpandedMarker, keys);
}
