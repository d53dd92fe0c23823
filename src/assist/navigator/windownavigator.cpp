/*
 * Keeps a two-level tree, groups above windows, in step with the visible forms of the running
 * controllers. Adding and removing rows is the work of refresh(); the timer, a closed window and a
 * click on a vanished entry all lead there. Two maps back the tree, m_windowItems from window to
 * row and m_groupItems from group name to row, and a row has to leave its map in the same step
 * that deletes it. A click goes through activateEntry, which brings the window forward and then
 * emits windowActivateRequested.
 */
#include "assist/navigator/windownavigator.h"

#include "assist/assistcontroller.h"
#include "assist/navigator/windowarea.h"
#include "forms/fglform.h"
#include "protocol/seams/screenhandlerlist.h"
#include "appearance/theme/colorroles.h"

#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIndentation = 16;
constexpr int kMinimumWidth = 200;
constexpr int kMinimumHeight = 150;
constexpr int kGroupWeight = 700;

QVariant objectData(QObject *object)
{
    return QVariant::fromValue(object);
}

} // namespace

WindowNavigator::WindowNavigator(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QLabel(tr("Open Windows"), this);
    m_header->setObjectName(QStringLiteral("navigatorHeader"));
    layout->addWidget(m_header);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("navigatorTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setAnimated(true);
    m_tree->setIndentation(kIndentation);
    // The view must not expand rows itself: onItemDoubleClicked toggles groups, and both together
    // would cancel out.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setMouseTracking(true);
    layout->addWidget(m_tree);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    // The colours go in by number, not by place in the text: %6, the header background, is used
    // before %2. They are read once, at construction.
    setStyleSheet(
        QStringLiteral("WindowNavigator {   background-color: %1;}#navigatorHeader {   background-color: "
                       "%6;   color: %2;   padding: 8px;   font-weight: bold;   border-bottom: 1px solid "
                       "%7;}#navigatorTree {   background-color: %1;   color: %2;   border: none;   "
                       "outline: none;}#navigatorTree::item {   padding: 4px 8px;   border-radius: 3px; "
                       "  margin: 1px 4px;}#navigatorTree::item:hover {   background-color: "
                       "%3;}#navigatorTree::item:selected {   background-color: %4;   color: "
                       "%5;}#navigatorTree::branch {   background-color: transparent;}")
            .arg(windowBackgroundColor().name(), textColor().name(), hoverBackgroundColor().name(),
                 selectionBackgroundColor().name(), selectionTextColor().name(),
                 headerBackgroundColor().name(), borderColor().name()));

    connect(m_tree, &QTreeWidget::itemClicked, this, &WindowNavigator::onItemClicked);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &WindowNavigator::onItemDoubleClicked);

    // Only prepared here. showEvent starts it and hideEvent stops it, so a panel that is not shown
    // does not poll.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(m_refreshInterval);
    connect(m_refreshTimer, &QTimer::timeout, this, &WindowNavigator::onRefreshTimer);

    refresh();
}

WindowNavigator::~WindowNavigator()
{
    m_refreshTimer->stop();
}

bool WindowNavigator::refreshTimerActive() const
{
    return m_refreshTimer->isActive();
}

void WindowNavigator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A QTimer with interval 0 would fire on every round of the event loop, so an interval of 0 or
    // less means no polling.
    if (m_refreshInterval > 0 && isVisible())
        m_refreshTimer->start(m_refreshInterval);
    else
        m_refreshTimer->stop();
}

void WindowNavigator::hideEvent(QHideEvent *event)
{
    m_refreshTimer->stop();
    QWidget::hideEvent(event);
}

void WindowNavigator::onRefreshTimer()
{
    refresh();
}

void WindowNavigator::onWindowClosed(QWidget *)
{
    refresh();
}

void WindowNavigator::onWindowActivated(QWidget *window)
{
    // The address serves as a lookup key. If the entry's guarded pointer is null, the entry
    // belongs to a destroyed window whose address may have been reused, and the selection stays as
    // it is. Setting the current item emits no itemClicked, so this does not run back into
    // activateEntry.
    const auto found = m_windowItems.constFind(window);
    if (found != m_windowItems.constEnd() && found->window)
        m_tree->setCurrentItem(found->item);
}

void WindowNavigator::onCloseButtonClicked()
{
}

QString WindowNavigator::entryText(QWidget *window)
{
    QString text = window->windowTitle();
    if (text.isEmpty()) {
        if (const auto *form = qobject_cast<const FglForm *>(window))
            text = form->formName();
    }
    return text.isEmpty() ? tr("Untitled") : text;
}

// Returns the group row filed under the bare name, creating it on first use. The count that
// refresh() writes into the row's text is not part of the key. The colour counts only on creation:
// later callers with the same name get the existing row and icon.
QTreeWidgetItem *WindowNavigator::groupItem(const QString &name, const QColor &colour)
{
    if (QTreeWidgetItem *existing = m_groupItems.value(name))
        return existing;
    auto *group = new QTreeWidgetItem(QStringList{name});
    // The group stays enabled, so it still receives the double-click that folds it, but it cannot
    // be selected like a window.
    group->setFlags(group->flags() & ~Qt::ItemIsSelectable);
    QFont font = group->font(0);
    font.setWeight(QFont::Weight(kGroupWeight));
    group->setFont(0, font);
    if (colour.isValid()) {
        QPixmap square(groupIconSize, groupIconSize);
        square.fill(colour);
        group->setIcon(0, QIcon(square));
    }
    m_tree->addTopLevelItem(group);
    m_groupItems.insert(name, group);
    return group;
}

void WindowNavigator::refresh()
{
    // Entries of windows destroyed since the last pass go first: their address may already name a new
    // window.
    for (auto it = m_windowItems.begin(); it != m_windowItems.end();) {
        if (!it->window) {
            delete it->item;
            it = m_windowItems.erase(it);
        } else {
            ++it;
        }
    }

    QSet<QWidget *> seen;
    for (const ScreenHandlerList::Entry &entry : ScreenHandlerList::entries()) {
        AssistController *handler = assistController(entry.controller.data());
        if (!handler)
            continue;
        for (FglForm *window : handler->forms()) {
            if (!window->isVisible())
                continue;
            seen.insert(window);
            const auto found = m_windowItems.constFind(window);
            // A known window just gets its text renewed. Its group was chosen when the row was
            // made and is not worked out again.
            if (found != m_windowItems.constEnd()) {
                found->item->setText(0, entryText(window));
                continue;
            }
            // A form name that matches no rule gives an invalid colour and no area name, so the
            // window is grouped by its program, or under "Other" if the program has no name
            // either.
            const QColor colour = WindowArea::colourOf(window->formName());
            QString groupName = WindowArea::nameOf(colour);
            if (groupName.isEmpty())
                groupName = handler->programName().isEmpty() ? tr("Other") : handler->programName();
            QTreeWidgetItem *group = groupItem(groupName, colour);
            auto *item = new QTreeWidgetItem(QStringList{entryText(window)});
            item->setData(0, Qt::UserRole, objectData(window));
            item->setData(0, Qt::UserRole + 1, objectData(entry.controller.data()));
            item->setToolTip(0, tr("Click to activate, double-click to close"));
            group->addChild(item);
            // Works only once the group is in the tree, which groupItem has seen to. A new window
            // also reopens a group the user had folded.
            group->setExpanded(true);
            m_windowItems.insert(window, WindowEntry{window, item});
        }
    }

    // Windows that still exist but were not met in this pass, such as hidden ones, lose their row
    // here and get a new one when they are visible again.
    for (auto it = m_windowItems.begin(); it != m_windowItems.end();) {
        if (!seen.contains(it.key())) {
            delete it->item;
            it = m_windowItems.erase(it);
        } else {
            ++it;
        }
    }
    // Has to run after the window rows are gone, since deleting a row takes it out of its group
    // and lowers childCount(). A group of three that lost one window now reads "name (2)". Only
    // empty groups are deleted, because a group deletes its children with it and m_windowItems
    // would keep pointers to them.
    for (auto it = m_groupItems.begin(); it != m_groupItems.end();) {
        if ((*it)->childCount() == 0) {
            delete *it;
            it = m_groupItems.erase(it);
        } else {
            (*it)->setText(0, QStringLiteral("%1 (%2)").arg(it.key()).arg((*it)->childCount()));
            ++it;
        }
    }
}

void WindowNavigator::activateEntry(QTreeWidgetItem *item)
{
    QWidget *window = nullptr;
    // Searches the map by row instead of reading the pointer stored in the row: the map's QPointer
    // turns null when the window is destroyed, the stored one does not.
    for (const WindowEntry &entry : std::as_const(m_windowItems)) {
        if (entry.item == item) {
            window = entry.window;
            break;
        }
    }
    if (!window) {
        // Closed since the last pass: never touched, the tree catches up instead.
        refresh();
        return;
    }
    window->raise();
    window->activateWindow();
    window->setFocus(Qt::OtherFocusReason);
    Q_EMIT windowActivateRequested(window);
}

void WindowNavigator::onItemClicked(QTreeWidgetItem *item, int)
{
    // Rows without a parent are groups, and a single click on them does nothing.
    if (item && item->parent())
        activateEntry(item);
}

void WindowNavigator::onItemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    if (item->parent())
        activateEntry(item);
    else
        item->setExpanded(!item->isExpanded());
}
