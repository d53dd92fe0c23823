/*
 * Builds a popup column of push buttons, gives each one an action, and turns mouse presses and
 * keys into a choice. Options are addressed by their order of creation, hidden ones included. The
 * popup filters its own events and those of its buttons, so a press or key reaches choose(), which
 * clicks the button and so triggers its action. The ways out share m_choicePending: choose() and
 * closeWindowAndTrigger() set it to 0, and closeEvent() picks the exit option only while it is
 * above 0. The placing methods measure the popup, so the options must exist before they are
 * called.
 */
#include "widgets/menu/ringmenupulldown.h"

#include "core/log/functiontrace.h"
#include "core/settings/localsettings.h"
#include "widgets/actions/action.h"
#include "widgets/actions/inertaction.h"
#include "widgets/formwindowinfo.h"
#include "widgets/menu/menutext.h"
#include "widgets/menu/queuedfocus.h"
#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonscale.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/styling/tintedicons.h"
#include "appearance/theme/colorroles.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kDigitKeys = 9;                       // options 1..9 take the digits
constexpr int kLetterOffset = 88;                   // the tenth option (index 9) takes "a" (code 97)
constexpr int kFirstLetterKey = Qt::Key_A;          // 65
constexpr int kLastLetterKey = Qt::Key_BracketLeft; // 91
constexpr int kLetterIndexOffset = 56;              // "A" (65) is index 9
constexpr int kDigitIndexOffset = 49;               // "1" (49) is index 0
constexpr int kLastDigitBlockKey = 57;              // codes up to "9" choose by digit
constexpr int kFirstPassedPunctuation = 58;
constexpr int kLastPassedPunctuation = 64;
const QString kExitMenuAction = QStringLiteral("fgl_exit_menu");

void trace(const char *className, const char *method, const char *arguments)
{
    NYX::traceFunction(className, method, arguments);
}

// The same text names the option's icon and its shortcut. Index 8 still gives "9"; index 9 is the
// first to give a letter.
QString positionKey(int index)
{
    if (index < kDigitKeys)
        return QString::number(index + 1);
    return QString(QChar(index + kLetterOffset));
}

// Ampersands, outer blanks and case do not count, so "&Ende " matches "ende". Entries of the list
// must therefore be lower case, and a longer caption such as "Ende jetzt" does not match.
bool isExitCaption(const QString &caption)
{
    static const QStringList exits{QStringLiteral("ende"), QStringLiteral("abbruch"), QStringLiteral("quit"),
                                   QStringLiteral("cancel"), QStringLiteral("abbrechen")};
    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    return exits.contains(plain.trimmed().toLower());
}

} // namespace

RingMenuPulldown::RingMenuPulldown(QWidget *parent)
    : QWidget(parent)
{
    trace("RingMenuPulldown", "RingMenuPulldown", "QWidget *parent");
    setUp();
}

RingMenuPulldown::RingMenuPulldown(const QString &title, const QString &, const QString &, const QString &,
                                   QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(title.trimmed());
    setUp();
}

void RingMenuPulldown::setUp()
{
    // From here on the popup's own events pass through eventFilter(), even before the button group
    // exists. That works because eventFilter() compares with this first and then skips the look
    // into the group.
    installEventFilter(this);
    // Qt closes a popup window on a press outside it, which leads to closeEvent() and so to the
    // exit option.
    setWindowFlags(Qt::Popup);
    m_layout = new QVBoxLayout(this);
    m_layout->setAlignment(Qt::AlignTop);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_buttonGroup = new QButtonGroup(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setContentsMargins(0, 0, 0, 0);
    m_choicePending = 1;
    setStyleSheet(QStringLiteral("QWidget { background-color: %1; }").arg(windowBackgroundColor().name()));
    adjustSize();
}

void RingMenuPulldown::createButton(int id, const QString &text, const QString &tooltip)
{
    trace("RingMenu", "createButton", "int id, QString text, QString tooltip");
    // The key comes from the number of options already in the group, so it has to be taken before
    // this button is added. With two options present the new one gets "3".
    const QString key = positionKey(int(m_buttonGroup->buttons().size()));
    QString caption = text.trimmed();
    caption.remove(QLatin1Char('&'));

    auto *button = new QPushButton(caption, this);
    button->setToolTip(tooltip);
    const int kind = buttonKindForName(text, foldedIconName(text));
    button->setIcon(tintedButtonIcon(QStringLiteral(":pics/svg/%1.svg").arg(key), kind));
    button->setIconSize(QSize(buttonIconSize(), buttonIconSize()));
    // Setting a button's text replaces its shortcut, so the caption has to be in place before
    // this.
    button->setShortcut(QKeySequence(key));
    button->setStyleSheet(buttonStyleSheet(kind, buttonMinimumWidth));
    // The minimum grows with the caption: 10 characters of average width 7 at a size factor of 1.0
    // give 70 pixels.
    button->setMinimumWidth(
        int(NYX::fieldSizeFactor() * button->fontMetrics().averageCharWidth() * double(caption.length())));

    // The button is the action's parent, so the action is deleted together with its button.
    auto *action = new Action(text.toLower(), text, button);
    action->setComment(tooltip);
    button->addAction(action);
    // Mouse, key and exit choices that go through the button end in clicked(), so the action is
    // triggered from one place.
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // Presses and keys go to the button under the mouse or with the focus first, so filtering the
    // popup alone would miss them.
    button->installEventFilter(this);
    // The option is hidden but still joins the layout and the group. It keeps its position, and
    // closeWindowAndTrigger() can find its action.
    if (text.toLower().trimmed() == kExitMenuAction)
        button->hide();

    m_layout->addWidget(button);
    m_buttonGroup->addButton(button, id);
    button->adjustSize();
    adjustSize();
}

// Walks the options in order of creation and stops at the first match. Callers can use the result
// without a null test, but on a miss they hold an action that does nothing.
Action *RingMenuPulldown::getAction(const QString &name)
{
    trace("RingMenu", "getAction", "QString name");
    const QList<QPushButton *> options = buttons();
    for (QPushButton *button : options) {
        const QList<QAction *> carried = button->actions();
        for (QAction *candidate : carried) {
            auto *action = qobject_cast<Action *>(candidate);
            if (action && action->name() == name)
                return action;
        }
    }
    qWarning("RingMenuPulldown::getAction: no option of pulldown '%s' carries the action '%s'",
             qPrintable(windowTitle()), qPrintable(name));
    return inertAction(m_inertAction, this);
}

// Hides QWidget::actions(), which is not virtual: a call through a QWidget pointer returns the
// popup's own action list instead of the options' actions.
QList<QAction *> RingMenuPulldown::actions() const
{
    trace("RingMenu", "actions", "");
    QList<QAction *> result;
    const QList<QPushButton *> options = buttons();
    for (QPushButton *button : options)
        result.append(button->actions());
    return result;
}

QList<QPushButton *> RingMenuPulldown::buttons() const
{
    QList<QPushButton *> result;
    const QList<QAbstractButton *> all = m_buttonGroup->buttons();
    for (QAbstractButton *button : all) {
        if (auto *push = qobject_cast<QPushButton *>(button))
            result.append(push);
    }
    return result;
}

// The name is compared with the caption as createButton() left it, trimmed and without ampersands;
// case counts. Without a match nothing changes.
void RingMenuPulldown::hideButton(const QString &name)
{
    trace("RingMenu", "hideButton", "QString name");
    const QList<QPushButton *> options = buttons();
    for (QPushButton *button : options) {
        if (withoutFirstAmpersand(button->text()) == name) {
            button->hide();
            return;
        }
    }
}

void RingMenuPulldown::showButton(const QString &name)
{
    trace("RingMenu", "showButton", "QString name");
    const QList<QPushButton *> options = buttons();
    for (QPushButton *button : options) {
        if (withoutFirstAmpersand(button->text()) != name)
            continue;
        button->show();
        // The list grows with each button shown, also when the same button is shown again, and its
        // size is the icon number: the third entry gives ":pics/3.png". The shortcut stays as
        // createButton() set it.
        m_reshown.append(button);
        button->setIcon(QIcon(QStringLiteral(":pics/%1.png").arg(m_reshown.size())));
    }
}

void RingMenuPulldown::selectButton()
{
    trace("RingMenuPulldown", "selectButton", "QString name");
    const QList<QPushButton *> options = buttons();
    for (QPushButton *button : options) {
        // isHidden() is true only for an option hidden explicitly. isVisible() would be false for
        // all options until the popup itself is on screen, and no option would get the focus.
        if (!button->isHidden()) {
            queueFocus(button);
            return;
        }
    }
}

QRect RingMenuPulldown::availableAreaAt(const QPoint &point) const
{
    QWidget *parent = parentWidget();
    const FormWindowInfo *form = formWindowInfo(parent);
    // Only a form inside a container confines the popup to its window; otherwise the point alone
    // decides the screen.
    QWidget *window = (form && form->isInContainer()) ? parent->window() : nullptr;
    QScreen *screen = window ? window->screen() : QGuiApplication::screenAt(point);
    // No screen contains a point that lies outside all of them, so the primary screen stands in.
    // Without any screen the area is an empty rectangle.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    QRect area = screen->availableGeometry();
    if (window) {
        const QRect windowRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        const QRect inside = windowRect & area;
        // A window wholly outside the available area would leave nothing to place the popup in, so
        // the screen's area is kept then.
        if (!inside.isEmpty())
            area = inside;
    }
    return area;
}

void RingMenuPulldown::placeAt(const QPoint &point)
{
    adjustSize();
    const QRect area = availableAreaAt(point);
    // QRect::right() is the last pixel inside, hence the + 1. In an area from 0 to 1919, a popup
    // 200 wide asked for at 1800 moves to 1720. The outer qMax makes the left and top edges win
    // when the popup is larger than the area.
    const int x = qMax(area.left(), qMin(point.x(), area.right() + 1 - width()));
    const int y = qMax(area.top(), qMin(point.y(), area.bottom() + 1 - height()));
    move(x, y);
}

bool RingMenuPulldown::placeBesideAnchor()
{
    if (!m_anchor || !m_anchor->isVisible())
        return false;
    adjustSize();
    // Before the popup is shown the layout may not have positioned the buttons yet. Applying it
    // now makes the button geometry read below valid.
    m_layout->setGeometry(rect());

    QRect first(QPoint(0, 0), size());
    const QList<QPushButton *> options = buttons();
    for (QPushButton *button : options) {
        if (!button->isHidden()) {
            first = button->geometry();
            break;
        }
    }

    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QRect area = availableAreaAt(anchorRect.center());
    const int w = width();
    const int h = height();

    // An anchor starting at 400 and a popup 140 wide give 255, so the popup ends at 394 and 5
    // pixels stay free. With an anchor from 100 to 179 the left side would give -45; if the right
    // side has room, the popup starts at 185, again 5 pixels away.
    int x = anchorRect.left() - w - anchorGap;
    if (x < area.left() && area.right() + 1 >= anchorRect.right() + w + anchorGap + 1)
        x = anchorRect.right() + anchorGap + 1;
    // When neither side has room the popup is pushed into the area and may then cover the anchor.
    x = qMax(area.left(), qMin(x, area.right() - w + 1));

    // Centres the first visible option on the anchor. An anchor at 300 of height 40 and an option
    // of height 30 lying 30 pixels down in the popup give 300 + 5 - 30 = 275.
    int y = anchorRect.top() + (anchorRect.height() - first.height()) / 2 - first.top();
    y = qMax(area.top(), qMin(y, area.bottom() - h + 1));
    move(x, y);
    return true;
}

void RingMenuPulldown::closeWindowAndTrigger()
{
    if (m_choicePending <= 0)
        return;
    // Cleared before the exit option runs, so that an action which closes the popup, or a second
    // Escape, does not choose again.
    m_choicePending = 0;
    const QList<QPushButton *> options = buttons();
    // Searched from the end, because the last option with an exit caption wins. animateClick()
    // delivers its click a little later through a timer, so the action has not run yet when this
    // method returns.
    for (auto it = options.crbegin(); it != options.crend(); ++it) {
        if (isExitCaption((*it)->text())) {
            (*it)->animateClick();
            return;
        }
    }
    // Reached only when no caption names an exit. This action is activated at once, without its
    // button.
    for (QPushButton *button : options) {
        const QList<QAction *> carried = button->actions();
        for (QAction *action : carried) {
            if (action->text().toLower() == kExitMenuAction) {
                action->activate(QAction::Trigger);
                return;
            }
        }
    }
}

// The pending mark goes first because the click may close the popup while it runs; closeEvent()
// would otherwise choose the exit option on top.
void RingMenuPulldown::choose(QPushButton *option)
{
    m_choicePending = 0;
    option->click();
}

// Counts hidden options as well, so hiding one does not renumber those behind it. A hidden or
// non-existent position is refused and leaves the choice pending.
bool RingMenuPulldown::chooseIndex(int index)
{
    const QList<QPushButton *> options = buttons();
    if (index < 0 || index >= options.size() || options.at(index)->isHidden())
        return false;
    choose(options.at(index));
    return true;
}

void RingMenuPulldown::moveFocusFrom(QPushButton *option, int step)
{
    queueFocusOnNeighbour(buttons(), option, step,
                          [](QPushButton *candidate) { return !candidate->isHidden(); });
}

// Tells which keys the popup claims before shortcuts get them, and has to agree with what
// handleKey() consumes. Escape and the arrow keys are not claimed.
bool RingMenuPulldown::consumesKey(QObject *watched, int key) const
{
    auto *option = qobject_cast<QPushButton *>(watched);
    if (key >= kFirstLetterKey && key <= kLastLetterKey)
        return true;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && option)
        return true;
    if (key == Qt::Key_Escape || key > kLastLetterKey)
        return false;
    // What is left to claim lies below 58: digits, Space and the punctuation before them.
    return key < kFirstPassedPunctuation || key > kLastPassedPunctuation;
}

bool RingMenuPulldown::handleKey(QObject *watched, int key)
{
    auto *option = qobject_cast<QPushButton *>(watched);
    // Arrow keys only move the focus. Their codes lie above the letters, so the method still
    // returns false for them and the button sees the key too.
    if (option && key == Qt::Key_Down)
        moveFocusFrom(option, 1);
    else if (option && key == Qt::Key_Up)
        moveFocusFrom(option, -1);

    if (key >= kFirstLetterKey && key <= kLastLetterKey) {
        // The key counts as consumed even when no option has that position. With ten options "A"
        // (65 - 56 = 9) chooses the last and "B" does nothing.
        chooseIndex(key - kLetterIndexOffset);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!option)
            return false;
        choose(option);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Returning false passes Escape on, and QWidget then closes the popup. By that time
        // m_choicePending is 0, so closeEvent() does not choose again.
        closeWindowAndTrigger();
        return false;
    }
    if (key > kLastLetterKey || (key >= kFirstPassedPunctuation && key <= kLastPassedPunctuation))
        return false;
    // "3" (51) gives index 2. "0" gives -1 and Space (32) gives -17; both are refused by
    // chooseIndex() but still swallowed, so Space does not click the focused option.
    if (key <= kLastDigitBlockKey) {
        qDebug() << "tastatur: " << key;
        qDebug() << "shortcut: " << key - kDigitIndexOffset;
        chooseIndex(key - kDigitIndexOffset);
    }
    return true;
}

bool RingMenuPulldown::eventFilter(QObject *watched, QEvent *event)
{
    const bool ours =
        watched == this || m_buttonGroup->buttons().contains(qobject_cast<QAbstractButton *>(watched));
    if (!ours)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *option = qobject_cast<QPushButton *>(watched);
        // The choice falls on the press, with any mouse button. Returning true keeps the press
        // from the button, whose release would otherwise click a second time.
        if (option && option->isVisible()) {
            choose(option);
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride: {
        // The popup chooses by its own keys; the options' position-key shortcuts must not bypass that.
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        // An accepted override makes Qt send the key as an ordinary key press instead of running a
        // shortcut, so it arrives in handleKey().
        if (consumesKey(watched, keyEvent->key())) {
            keyEvent->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        return handleKey(watched, static_cast<QKeyEvent *>(event)->key());
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void RingMenuPulldown::closeEvent(QCloseEvent *event)
{
    // Runs before the base class handles the event, so a close without a choice still ends in the
    // exit option.
    if (m_choicePending > 0)
        closeWindowAndTrigger();
    QWidget::closeEvent(event);
}
