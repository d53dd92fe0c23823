/*
 * Builds the option buttons of a menu and steers the keyboard focus to the option the program
 * asked for. addOption makes a button with its icon and Action and registers it in the button
 * group, through which the other methods find options again by caption or action name. armedOption
 * is the state shared by the focus code: selectButton queues the focus, and the event filter
 * clears the field when the matching option receives it or redirects the focus when another option
 * does. Set armedOption before calling selectButton, since disarming compares captions with it.
 */
#include "widgets/menu/ringmenu.h"

#include "core/log/functiontrace.h"
#include "core/log/traceswitches.h"
#include "widgets/actions/action.h"
#include "widgets/actions/inertaction.h"
#include "widgets/menu/menuformhost.h"
#include "widgets/menu/menutext.h"
#include "widgets/menu/menutrace.h"
#include "widgets/menu/queuedfocus.h"
#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonscale.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/styling/tintedicons.h"
#include "appearance/theme/colorroles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMarginLeft = 4;
constexpr int kMarginTop = 21;
constexpr int kMarginRight = 11;
constexpr int kMarginBottom = 11;
const QString kClass = QStringLiteral("RingMenu");
const QString kExitMenuCaption = QStringLiteral("fgl_exit_menu");
const QString kAll = QStringLiteral("_all_");

void trace(const char *method, const char *arguments)
{
    NYX::traceFunction("RingMenu", method, arguments);
}

struct OptionIcon
{
    QString name; // what kind and module colour are found from
    QString file; // below ":pics/" (or ":pics/svg/" when it names an SVG)
};

OptionIcon optionIcon(const QString &text, const QWidget *formWidget)
{
    OptionIcon icon;
    icon.name = foldedIconName(text);
    if (const MenuFormHost *host = menuFormHost(formWidget)) {
        const QString known = host->menuIconForText(text.trimmed());
        if (!known.isEmpty()) {
            // The file keeps its extension for loading while the name loses it: "drucken.svg"
            // gives the name "drucken". A table entry with neither extension serves unchanged as
            // both.
            icon.file = known;
            icon.name = known;
            if (known.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ||
                known.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
                icon.name.chop(4);
            return icon;
        }
    }
    if (icon.name == QLatin1String("ende"))
        icon.name = QStringLiteral("abbrechen_rot");
    // Without a table entry the file is looked up by caption: "Neu-Anlage ..." was folded to
    // "neu-anlage" and becomes "neu_anlage" here. The SVG is tried before the PNG, and blank.svg
    // stands in when neither resource exists.
    icon.name.replace(QLatin1Char('-'), QLatin1Char('_'));
    icon.name.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (QFile::exists(QStringLiteral(":pics/svg/%1.svg").arg(icon.name)))
        icon.file = icon.name + QLatin1String(".svg");
    else if (QFile::exists(QStringLiteral(":pics/%1.png").arg(icon.name)))
        icon.file = icon.name + QLatin1String(".png");
    else
        icon.file = QStringLiteral("blank.svg");
    return icon;
}

} // namespace

RingMenu::RingMenu(QWidget *parent)
    : QGroupBox(parent)
    , m_layout(new QVBoxLayout(this))
    , m_buttonGroup(new QButtonGroup(this))
{
    trace("RingMenu", "QWidget *parent");
    setAlignment(Qt::AlignTop);
    installFocusTracer();
    setEnabled(false);
    installEventFilter(this);
    m_layout->setAlignment(Qt::AlignTop);
    m_layout->setSpacing(0);
}

RingMenu::RingMenu(const QString &title, QWidget *formWidget, const QString &menuStyle, QWidget *parent)
    : QGroupBox(title, parent)
    , m_layout(new QVBoxLayout(this))
    , m_buttonGroup(new QButtonGroup(this))
    , m_formWidget(formWidget)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    installFocusTracer();
    if (!menuStyle.isEmpty())
        setProperty("menuStyle", menuStyle);
    setEnabled(false);
    hide();
    m_layout->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom);
    setStyleSheet(
        QStringLiteral("QGroupBox { border: 0px; margin-left: -5px; color: %1; }").arg(textColor().name()));
    // The width stays at the size hint, while the height takes what the surrounding layout offers.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// Shared by createAction and createButton, which differ in visibility and tooltip. The button
// starts without a parent; adding it to the layout makes it a child of the menu, which then owns
// it.
QPushButton *RingMenu::addOption(int id, const QString &text, const QString &comment)
{
    auto *button = new QPushButton;
    setButtonTextWithMnemonic(button, text);

    const OptionIcon icon = optionIcon(text, m_formWidget.data());
    const int kind = buttonKindForName(text, icon.name);
    const QColor moduleColor = moduleColorForText(text, icon.name);
    // Only SVG files are tinted with the kind and module colour; other images are loaded as they
    // are, and only their file names are passed on to the Action.
    const bool svg = icon.file.contains(QLatin1String("svg"));
    if (svg)
        button->setIcon(
            tintedButtonIconWithColor(QStringLiteral(":pics/svg/%1").arg(icon.file), kind, moduleColor));
    else
        button->setIcon(QIcon(QStringLiteral(":pics/%1").arg(icon.file)));
    button->setIconSize(QSize(buttonIconSize(), buttonIconSize()));
    button->setStyleSheet(buttonStyleSheet(kind, buttonMinimumWidth));

    auto *action = new Action(text.toLower(), text, button);
    action->setComment(comment);
    if (!svg)
        action->setImage(icon.file);
    // addAction makes the Action findable through button->actions(), which getAction relies on. It
    // does not make a click trigger the Action, so the connection below is needed as well.
    button->addAction(action);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    button->installEventFilter(this);

    m_layout->addWidget(button);
    // The group keeps the id given here, except for -1, which makes it assign a negative id of its
    // own.
    m_buttonGroup->addButton(button, id);
    return button;
}

void RingMenu::createAction(int id, const QString &text)
{
    trace("createAction", "int id, QString text");
    QPushButton *button = addOption(id, text, QString());
    // Hidden explicitly, so that showing the whole menu later does not reveal this option.
    button->hide();
}

QPushButton *RingMenu::createButton(int id, const QString &text, const QString &tooltip)
{
    trace("createButton", "int id, QString text, QString tooltip");
    QPushButton *button = addOption(id, text, tooltip);
    QString tip = tooltip;
    // The shortcut goes on a second line: the description "Print list" with the shortcut "F5"
    // shows as two lines. The comment already stored in the Action stays without it.
    if (const MenuFormHost *host = menuFormHost(m_formWidget.data())) {
        const QString shortcut = host->menuShortcutForCommand(text.trimmed());
        if (!shortcut.isEmpty())
            tip += QLatin1Char('\n') + shortcut;
    }
    button->setToolTip(tip);
    Q_EMIT buttonsChanged();
    return button;
}

Action *RingMenu::getAction(const QString &name)
{
    trace("getAction", "QString name");
    const QList<QPushButton *> options = buttons();
    for (QPushButton *button : options) {
        const QList<QAction *> carried = button->actions();
        for (QAction *candidate : carried) {
            auto *action = qobject_cast<Action *>(candidate);
            // The comparison is case-sensitive and addOption passes a lower-cased name, so callers
            // must ask for "drucken", not "Drucken".
            if (action && action->name() == name)
                return action;
        }
    }
    qWarning("RingMenu::getAction: no option of menu '%s' carries the action '%s'", qPrintable(title()),
             qPrintable(name));
    return inertAction(m_inertAction, this);
}

QList<QAction *> RingMenu::actions() const
{
    trace("actions", "");
    QList<QAction *> result;
    const QList<QPushButton *> options = buttons();
    for (QPushButton *button : options)
        result.append(button->actions());
    return result;
}

QList<QPushButton *> RingMenu::buttons() const
{
    trace("buttons", "");
    QList<QPushButton *> result;
    // The group lists its buttons in the order they were added, so first matches and arrow key
    // steps follow creation order.
    const QList<QAbstractButton *> all = m_buttonGroup->buttons();
    for (QAbstractButton *button : all) {
        if (auto *push = qobject_cast<QPushButton *>(button))
            result.append(push);
    }
    return result;
}

// The mode is read at each call and earlier results are not converted: an option hidden in one
// mode is not made visible by enabling it in the other. Choose the mode before the first option is
// hidden.
void RingMenu::setOptionHidden(QPushButton *button, bool hidden)
{
    if (m_hideFlag)
        button->setHidden(hidden);
    else
        button->setEnabled(!hidden);
}

void RingMenu::hideButton(const QString &name)
{
    trace("hideButton", "QString name");
    const QList<QPushButton *> options = buttons();
    if (name.toLower() == kAll) {
        for (QPushButton *button : options)
            setOptionHidden(button, true);
    } else {
        writeMenuTrace(QStringLiteral("hideButton '%1' (armed='%2')").arg(name, armedOption));
        for (QPushButton *button : options) {
            // The caption "&Neu" matches the name "Neu"; letter case counts. The search stops at
            // the first match.
            if (withoutFirstAmpersand(button->text()) == name) {
                setOptionHidden(button, true);
                break;
            }
        }
    }
    // Emitted even when no option matched, so receivers cannot take it as proof of a change.
    Q_EMIT buttonsChanged();
}

void RingMenu::showButton(const QString &name)
{
    trace("showButton", "QString name");
    // An option can be armed while it is still hidden or disabled, when selectButton cannot focus
    // it. Making it available here is the occasion to try again.
    const QString armed = armedOption.trimmed();
    bool armedAvailable = false;
    const QList<QPushButton *> options = buttons();
    if (name.toLower() == kAll) {
        for (QPushButton *button : options) {
            // The caption carries the mnemonic "&" of every option; the exit option is named without it.
            QString plain = button->text();
            plain.remove(QLatin1Char('&'));
            if (plain == kExitMenuCaption)
                continue;
            setOptionHidden(button, false);
            if (!armed.isEmpty() && plain == armed)
                armedAvailable = true;
        }
    } else {
        writeMenuTrace(QStringLiteral("showButton '%1' (armed='%2')").arg(name, armedOption));
        for (QPushButton *button : options) {
            const QString caption = withoutFirstAmpersand(button->text());
            if (caption != name)
                continue;
            // There is no break after a match, so every option with this caption is shown.
            setOptionHidden(button, false);
            if (!armed.isEmpty() && caption == armed)
                armedAvailable = true;
        }
    }
    Q_EMIT buttonsChanged();
    // This has to follow the loops, because selectButton accepts only an option that is already
    // visible and enabled.
    if (armedAvailable)
        selectButton(armedOption);
}

bool RingMenu::selectButton(const QString &name)
{
    trace("selectButton", "QString name");
    // The name " Neu " looks for the caption "&Neu". A caption with the ampersand elsewhere, such
    // as "N&eu", does not match.
    const QString target = QLatin1Char('&') + name.trimmed();
    const QList<QPushButton *> options = buttons();
    for (QPushButton *button : options) {
        if (button->text() != target)
            continue;
        // isVisible is also false while the menu itself is hidden. The search then goes on to any
        // further option with the same caption, and armedOption is left untouched.
        const bool focusable = button->isVisible() && button->isEnabled();
        writeMenuTrace(QStringLiteral("selectButton target %1 %2")
                           .arg(menuTraceText(button),
                                focusable ? QStringLiteral("-> setFocus queued")
                                          : QStringLiteral("-> not focusable, no focus, stays armed")));
        if (focusable) {
            queueArmedFocus(button);
            return true;
        }
    }
    return false;
}

void RingMenu::queueArmedFocus(QPushButton *button)
{
    // The button is the context object of the queued call, so the call is dropped if the button is
    // destroyed first. The menu needs its own guard, as the lambda also uses its armedOption.
    QPointer<RingMenu> self(this);
    QMetaObject::invokeMethod(
        button,
        [self, button] {
            // An option that holds the focus already gets no focus-in event: it has reached the target.
            const bool hadFocus = button->hasFocus();
            // When the focus really moves, the resulting focus-in event reaches eventFilter, and
            // checkArmedTarget does the disarming.
            button->setFocus(Qt::OtherFocusReason);
            // armedOption is compared again because it may have changed since the call was queued;
            // a newer target must stay armed.
            if (hadFocus && self && !self->armedOption.isEmpty() &&
                button->text() == QLatin1Char('&') + self->armedOption.trimmed()) {
                writeMenuTrace(QStringLiteral("selectButton %1 has the focus already -> DISARM")
                                   .arg(menuTraceText(button)));
                self->armedOption.clear();
            }
        },
        Qt::QueuedConnection);
}

void RingMenu::setMenuStyle(const QString &ms)
{
    trace("setMenuStyle", "const QString &ms");
    // Any other value changes nothing; in particular it does not show a hidden menu again.
    if (ms == QLatin1String("none"))
        hide();
}

void RingMenu::setHideButtons(const QString &hb)
{
    trace("setHideButtons", "const QString &ms");
    // Only the exact text "disable" selects disabling; other values select hiding.
    m_hideFlag = hb != QLatin1String("disable");
}

bool RingMenu::isActionButton(QPushButton *) const
{
    trace("isActionButton", "QPushButton* button");
    return false;
}

void RingMenu::buttonClicked(int id)
{
    trace("buttonClicked", "int id");
    Q_EMIT menuButtonPressed(QString::number(id));
}

void RingMenu::moveFocusFrom(QPushButton *button, int step)
{
    // The search wraps round. With four options, Down on index 3 tries (3 + 1) % 4 = 0, and Up on
    // index 0 gives -1, which the modulo correction turns into 3. The starting option is tried
    // last, so a sole visible option keeps the focus.
    queueFocusOnNeighbour(buttons(), button, step, [](QPushButton *option) { return option->isVisible(); });
}

// Runs only while an option is armed. Focus landing on any other option is sent on to the armed
// one; if that one cannot take it, the focus stays here and the target remains armed for a later
// attempt.
void RingMenu::checkArmedTarget(QPushButton *focused)
{
    const bool reached = focused->text() == QLatin1Char('&') + armedOption.trimmed();
    writeMenuTrace(
        QStringLiteral("FocusIn %1 armed='%2' -> %3")
            .arg(menuTraceText(focused), armedOption,
                 reached ? QStringLiteral("TARGET reached, DISARM") : QStringLiteral("steal, redirect")));
    if (reached)
        armedOption.clear();
    else
        selectButton(armedOption);
}

bool RingMenu::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QPushButton *>(watched);
    // Events of the menu itself, or of a button outside the group, go straight to the base class.
    if (!button || !m_buttonGroup->buttons().contains(button))
        return QGroupBox::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The key press is not consumed, so the button still handles it afterwards. The queued
        // focus runs later and therefore overrides a focus move made by the button itself.
        if (key == Qt::Key_Down)
            moveFocusFrom(button, 1);
        else if (key == Qt::Key_Up)
            moveFocusFrom(button, -1);
    } else if (event->type() == QEvent::FocusIn) {
        // Remembered for focusInEvent, which returns the focus to this option. The guarded pointer
        // becomes null if the button is deleted.
        m_lastFocused = button;
        if (!armedOption.isEmpty())
            checkArmedTarget(button);
    }
    return QGroupBox::eventFilter(watched, event);
}

void RingMenu::keyPressEvent(QKeyEvent *keyEvent)
{
    trace("keyPressEvent", "QKeyEvent *keyEvent");
    // A push button that is neither default nor auto-default leaves Return and Enter unhandled, so
    // they travel up from the focused option to the menu. animateClick emits clicked after a short
    // press, which triggers the option's Action.
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget())) {
            focused->animateClick();
            return;
        }
    }
    QGroupBox::keyPressEvent(keyEvent);
}

void RingMenu::focusInEvent(QFocusEvent *event)
{
    trace("focusInEvent", "QFocusEvent* event");
    // Focus given to the menu as a whole goes back to the option used last, with the original
    // reason. If that option is gone, hidden or disabled, the base class decides.
    if (m_lastFocused && m_lastFocused->isVisible() && m_lastFocused->isEnabled()) {
        m_lastFocused->setFocus(event->reason());
        return;
    }
    QGroupBox::focusInEvent(event);
}

void RingMenu::resizeEvent(QResizeEvent *event)
{
    trace("resizeEvent", "QResizeEvent *event");
    QGroupBox::resizeEvent(event);
}

void RingMenu::installFocusTracer()
{
    static bool installed = false;
    // The flag stays false when the trace is off or no application exists yet, so a menu created
    // later can still install the tracer.
    if (installed || !NYX::menuTraceEnabled() || !qApp)
        return;
    installed = true;
    // The application is the context of the connection, so the trace outlives the menu that
    // happened to install it.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *old, QWidget *now) {
        writeMenuTrace(QStringLiteral("focusChanged %1 -> %2").arg(menuTraceText(old), menuTraceText(now)));
    });
}
