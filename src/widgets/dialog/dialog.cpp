/*
 * Builds a modal box of icon, message and buttons, and decides what a button, a key or the
 * window's close button does. Each button carries an Action; a click on a visible option triggers
 * that action, and callers attach their work to it. A close request ends in closeEvent: without a
 * form as parent the box simply closes and deletes itself, while under a form the request is
 * usually turned into a button choice or an event for the program and the dialog stays open. The
 * program's own close must therefore set closedByServer first. Message width, button visibility
 * and dialog size are tied together, so a change to one is followed by a resize to the size hint.
 */
#include "widgets/dialog/dialog.h"

#include "widgets/actions/action.h"
#include "widgets/actions/inertaction.h"
#include "widgets/context/context.h"
#include "widgets/dialog/dialogformhost.h"
#include "widgets/dialog/hardcopyactions.h"
#include "widgets/events/fglevent.h"
#include "widgets/mdimodequery.h"
#include "widgets/menu/queuedfocus.h"
#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonscale.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/styling/tintedicons.h"
#include "appearance/theme/colorroles.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

constexpr int kUnstyledTopSpacing = 24;
constexpr int kIconEdge = 48;
constexpr int kDialogButtonMinWidth = 100;
constexpr QSize kActionButtonIconSize(53, 37);
const QString kExitMenuAttribute = QStringLiteral("fgl_exit_menu");

// The action texts of the buttons that a user's close of a MENU dialog clicks.
const QStringList &menuCancelTexts()
{
    // Compared with the trimmed action text exactly and with case, so neither "ende" nor "&Ende"
    // matches.
    static const QStringList texts{QStringLiteral("Ende"),      QStringLiteral("Cancel"),
                                   QStringLiteral("Abbrechen"), QStringLiteral("Abbruch"),
                                   QStringLiteral("Nein"),      QStringLiteral("Beenden")};
    return texts;
}

// A button may carry plain QActions as well; these are skipped. Null when it has no Action.
Action *firstActionOf(const QWidget *button)
{
    const QList<QAction *> carried = button->actions();
    for (QAction *action : carried) {
        if (auto *a = qobject_cast<Action *>(action))
            return a;
    }
    return nullptr;
}

QString actionTextOf(const QWidget *button)
{
    const Action *action = firstActionOf(button);
    return action ? action->text().trimmed() : QString();
}

// Prefers the SVG, drawn at 48 by 48 pixels, over the PNG, which keeps its own size. If neither
// exists the pixmap is null and the icon label stays blank.
QPixmap dialogIconPixmap(const QString &icon)
{
    const QString svgPath = QStringLiteral(":pics/svg/%1.svg").arg(icon);
    if (QFile::exists(svgPath)) {
        QPixmap pixmap(kIconEdge, kIconEdge);
        // A new pixmap has undefined content, which would show through wherever the SVG paints
        // nothing.
        pixmap.fill(Qt::transparent);
        QSvgRenderer renderer(svgPath);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        return pixmap;
    }
    return QPixmap(QStringLiteral(":pics/%1.png").arg(icon));
}

// The event is marked by its attribute alone; no id is set.
Fgl::Event exitMenuEvent()
{
    Fgl::Event event;
    event.type = Fgl::MenuAction;
    event.attribute = kExitMenuAttribute;
    return event;
}

} // namespace

// Leaves the layouts, the button group and the message label null, which is why other methods test
// them before use.
Dialog::Dialog(QWidget *parent, Qt::WindowFlags f)
    : QDialog(parent, f)
{
}

Dialog::Dialog(const QString &title, const QString &text, const QString &, const QString &icon,
               QWidget *parent, Qt::WindowFlags f, bool styled)
    : QDialog(parent, f)
    , m_buttonRow(new QHBoxLayout)
    , m_mainLayout(new QVBoxLayout(this))
    , m_buttonGroup(new QButtonGroup(this))
    , m_messageLabel(new QLabel(this))
{
    setWindowModality(Qt::WindowModal);
    // A close that is accepted deletes the dialog, so it must live on the heap, and callers that
    // keep a pointer need a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);

    if (!styled)
        m_mainLayout->addSpacing(kUnstyledTopSpacing);
    m_buttonRow->setAlignment(Qt::AlignCenter);
    m_mainLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_mainLayout->setAlignment(Qt::AlignTop);

    setWindowTitle(title);

    QString message = text;
    message.replace(QLatin1String("\\n"), QLatin1String("\n"));
    m_messageLabel->setText(message);
    m_messageLabel->setWordWrap(true);

    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(dialogIconPixmap(icon));

    auto *messageRow = new QHBoxLayout;
    messageRow->addWidget(iconLabel);
    messageRow->addWidget(m_messageLabel);
    messageRow->addStretch();
    m_mainLayout->addStretch();
    m_mainLayout->addLayout(messageRow);
    m_mainLayout->addLayout(m_buttonRow);
    m_mainLayout->addStretch();

    // Tests the flags as they were passed: a frameless dialog, or one passed without the window
    // flag, draws its own border.
    const bool bordered = f.testFlag(Qt::FramelessWindowHint) || !f.testFlag(Qt::Window);
    const QString border =
        bordered ? QStringLiteral("border: 1px solid %1;").arg(borderColor().name()) : QString();
    setStyleSheet(QStringLiteral("QDialog { background-color: %1; %3 } QLabel { color: %2; }")
                      .arg(windowBackgroundColor().name(), textColor().name(), border));
    // Set on the label itself because applyDialogStyle replaces the dialog's style sheet, and with
    // it the QLabel rule, when styled is true.
    m_messageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(textColor().name()));
    if (styled)
        applyDialogStyle(this);

    // The label's width has to be fixed before the size hint is taken, since the wrapped height
    // depends on it.
    fitMessageWidth();
    resize(sizeHint());
    // The dialog filters its own events too, so Enter reaches eventFilter before QDialog's
    // default-button handling.
    installEventFilter(this);
}

// With a cap of 800, a screen 1920 wide allows 1172, so 800 stands; one 1024 wide gives 682 - 108
// = 574; one 300 wide gives 92, which is raised to 160. The minimum also wins over a smaller cap.
int Dialog::messageWidthLimit(int maxMessageWidth, int availableScreenWidth)
{
    int cap = maxMessageWidth;
    if (availableScreenWidth > 0)
        cap = qMin(cap, availableScreenWidth * 2 / 3 - messageMargin);
    return qMax(cap, minimumMessageWidth);
}

// Gives the label the width its text wants, up to the limit, and then at least the height the
// wrapped text needs at that width. Can be called again after the text or the cap has changed.
void Dialog::fitMessageWidth()
{
    if (!m_messageLabel)
        return;
    int screenWidth = 0;
    // An embedded dialog keeps 0 here, so the screen sets no limit; its parent's width comes in
    // through fitToParent.
    if (isWindow()) {
        if (const QScreen *shown = screen())
            screenWidth = shown->availableGeometry().width();
    }
    const int limit = messageWidthLimit(maxMessageWidth, screenWidth);
    // Lifts the fixed width of an earlier call, which would otherwise bound the new size hint.
    m_messageLabel->setMinimumSize(0, 0);
    m_messageLabel->setMaximumWidth(limit);
    const int width = qMin(m_messageLabel->sizeHint().width(), limit);
    m_messageLabel->setFixedWidth(width);
    // heightForWidth may answer -1, and a minimum height must not be negative.
    m_messageLabel->setMinimumHeight(qMax(0, m_messageLabel->heightForWidth(width)));
}

// Does nothing for a top-level window or before the parent has a width.
void Dialog::fitToParent()
{
    QWidget *parent = parentWidget();
    if (isWindow() || !parent || !m_messageLabel || parent->width() <= 0)
        return;
    // The cap is only ever lowered here: a parent 500 wide gives 392, and a later, wider parent
    // does not raise it again. A parent 200 wide gives 92, raised to the minimum of 160.
    maxMessageWidth = qMin(maxMessageWidth, qMax(parent->width() - messageMargin, minimumMessageWidth));
    fitMessageWidth();
    resize(sizeHint());
    // The upper bound is applied first and 0 last, so a dialog larger than its parent starts at
    // the parent's left or top edge and runs over on the other side. For a parent 500 wide and a
    // dialog 300 wide, x = 350 becomes 200.
    const int x = qMax(0, qMin(this->x(), parent->width() - width()));
    const int y = qMax(0, qMin(this->y(), parent->height() - height()));
    move(x, y);
}

// The common part of createButton and createAction. The order of calls matters: the group's order
// is the one used by getAction, hideButton and the arrow keys. On a bare dialog the group is made
// here on first use, and the button joins no layout.
QPushButton *Dialog::newButton(int id, const QString &text)
{
    auto *button = new QPushButton(this);
    setButtonTextWithMnemonic(button, text.trimmed());
    if (m_buttonRow)
        m_buttonRow->addWidget(button);
    if (!m_buttonGroup)
        m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->addButton(button, id);
    return button;
}

QPushButton *Dialog::createButton(int id, const QString &text, const QString &tooltip, const QString &icon)
{
    QPushButton *button = newButton(id, text);
    // The kind, judged from the text and the icon name, picks the glyph and the colours of the
    // button. The icon itself is not drawn on the button; it becomes the image of the Action.
    const int kind = buttonKindForName(text, icon);
    const QString glyph = kind == CancelButton    ? QStringLiteral("nein")
                          : kind == ConfirmButton ? QStringLiteral("ja")
                                                  : QStringLiteral("blank");
    button->setIcon(tintedButtonIcon(QStringLiteral(":pics/svg/%1.svg").arg(glyph), kind));
    button->setIconSize(QSize(buttonIconSize(), buttonIconSize()));
    button->setStyleSheet(buttonStyleSheet(kind, kDialogButtonMinWidth));
    // Lets the dialog see Enter and the arrow keys before the button handles them.
    button->installEventFilter(this);

    // The button is the parent of its action, so both are deleted together.
    auto *action = new Action(text.toLower(), text, button);
    action->setComment(tooltip);
    action->setImage(icon.isEmpty() ? QStringLiteral(":pics/blank.png") : QStringLiteral(":pics/") + icon);
    button->addAction(action);
    connect(button, &QPushButton::clicked, this, [this, action] { onButtonClicked(action); });
    return button;
}

// The button stays in the group, so getAction, actions and closeEvent find it like a visible one.
// No click handler and no event filter are attached.
QPushButton *Dialog::createAction(int id, const QString &text)
{
    QPushButton *button = newButton(id, text);
    button->hide();
    button->setIcon(QIcon(QStringLiteral(":pics/blank.png")));
    button->setIconSize(kActionButtonIconSize);
    auto *action = new Action(text.toLower(), text, button);
    action->setImage(QStringLiteral("blank.png"));
    button->addAction(action);
    m_acceleratorOnly.append(button);
    return button;
}

void Dialog::chooseOnClose(QPushButton *button)
{
    // An option of createAction has no click of its own: its action is what the user's close chooses,
    // after the close event, as the animated click of a visible option would.
    if (m_acceleratorOnly.contains(button)) {
        // The queued call runs once control is back in the event loop, and Qt drops it if the
        // action is deleted before then.
        if (Action *action = firstActionOf(button))
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        return;
    }
    button->animateClick();
}

void Dialog::onButtonClicked(Action *action)
{
    // Work connected to the action may delete the dialog, so no member may be touched after
    // trigger() until this pointer has been tested. The test of isVisible() avoids a second close
    // when that work has already closed the box.
    QPointer<Dialog> self(this);
    action->trigger();
    // A message box closes with every button, also when its caller did not connect the action to close
    // (a button whose action getAction could not find): a window-modal box without a way out would lock
    // its window. A 4GL dialog is closed by the program.
    if (self && !dialogFormHost(parentWidget()) && isVisible())
        close();
}

Action *Dialog::getAction(const QString &name)
{
    const QString wanted = name.toLower();
    const QList<QPushButton *> all = buttons();
    // Searched from the end, so of several buttons with the same text the one added last wins.
    // Both the button's action text and the action's own name must match.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (actionTextOf(*it).toLower() != wanted)
            continue;
        const QList<QAction *> carried = (*it)->actions();
        for (QAction *candidate : carried) {
            auto *action = qobject_cast<Action *>(candidate);
            if (action && action->name().toLower() == wanted)
                return action;
        }
    }
    qWarning("Dialog::getAction: no button of dialog '%s' carries the action '%s'", qPrintable(windowTitle()),
             qPrintable(name));
    return inertAction(m_inertAction, this);
}

// In the order the buttons were added, hidden ones included; empty when there is no group yet.
QList<QPushButton *> Dialog::buttons() const
{
    QList<QPushButton *> result;
    if (!m_buttonGroup)
        return result;
    const QList<QAbstractButton *> all = m_buttonGroup->buttons();
    for (QAbstractButton *button : all) {
        if (auto *push = qobject_cast<QPushButton *>(button))
            result.append(push);
    }
    return result;
}

// Hides the non-virtual QWidget::actions(): a call through a QWidget pointer gets the widget's own
// list instead of the buttons' actions.
QList<QAction *> Dialog::actions() const
{
    QList<QAction *> result;
    const QList<QPushButton *> all = buttons();
    for (QPushButton *button : all) {
        if (button->isEnabled())
            result.append(button->actions());
    }
    return result;
}

void Dialog::hideButton(const QString &name)
{
    const QList<QPushButton *> all = buttons();
    for (QPushButton *button : all) {
        // Stops at the first match even if it is already hidden, so a repeated call does not move
        // on to a second button with the same text. The resize takes back the space that the
        // hidden button leaves.
        if (actionTextOf(button) == name) {
            button->hide();
            resize(sizeHint());
            return;
        }
    }
}

void Dialog::showButton(const QString &name)
{
    const QList<QPushButton *> all = buttons();
    for (QPushButton *button : all) {
        if (actionTextOf(button) == name)
            button->show();
    }
    resize(sizeHint());
}

void Dialog::selectButton(const QString &)
{
    const QList<QPushButton *> all = buttons();
    for (QPushButton *button : all) {
        // isHidden() tells whether the button itself was hidden. isVisible() would be false for
        // all buttons while the dialog is not yet shown, and none would get the focus.
        if (!button->isHidden()) {
            queueFocus(button);
            return;
        }
    }
}

void Dialog::buttonClicked(int id)
{
    Q_EMIT dialogButtonPressed(QString::number(id));
}

void Dialog::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the same path as the window's close button, so closeEvent decides; QDialog's
    // own handling would call reject() instead.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// step is -1 or 1. Hidden buttons are passed over and the search wraps at both ends; a button that
// is not in the group moves nothing.
void Dialog::moveFocusFrom(QPushButton *button, int step)
{
    const QList<QPushButton *> all = buttons();
    const int count = int(all.size());
    const int from = int(all.indexOf(button));
    if (from < 0)
        return;
    for (int i = 1; i <= count; ++i) {
        // The remainder of a negative number is negative in C++, hence the added count: of 3
        // buttons, going left from index 0 gives -1, then 2. The last round comes back to the
        // starting button, so a lone visible button keeps the focus.
        QPushButton *candidate = all.at(((from + step * i) % count + count) % count);
        if (!candidate->isHidden()) {
            queueFocus(candidate);
            return;
        }
    }
}

bool Dialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    switch (keyEvent->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Clicks the button that has the focus, whichever object was being watched, and swallows
        // the key so that it is not handled a second time. Without a focused button the key goes
        // on to the default handling.
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget())) {
            focused->animateClick();
            return true;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // When the dialog itself is watched the cast fails and nothing moves. The key is not
        // swallowed here; the queued focus takes effect after the current event.
        if (auto *button = qobject_cast<QPushButton *>(watched))
            moveFocusFrom(button, keyEvent->key() == Qt::Key_Left ? -1 : 1);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// An ignored event leaves the dialog open until the program, told of the user's wish, closes it.
// Only three cases close at once: no form as parent, closedByServer, or a form with neither a
// running statement nor a registered dialog.
void Dialog::closeEvent(QCloseEvent *event)
{
    DialogFormHost *form = dialogFormHost(parentWidget());
    if (!form || closedByServer) {
        event->accept();
        return;
    }
    switch (form->interactionState()) {
    case Context::Menu: {
        // The first button with a cancel text stands for the close, hidden options included. If
        // there is none, the form gets the exit event instead.
        const QList<QPushButton *> all = buttons();
        for (QPushButton *button : all) {
            if (menuCancelTexts().contains(actionTextOf(button))) {
                chooseOnClose(button);
                event->ignore();
                return;
            }
        }
        form->raiseFieldEvent(exitMenuEvent(), this);
        event->ignore();
        return;
    }
    case Context::Input:
    case Context::Construct:
    case Context::DisplayArray:
    case Context::InputArray: {
        // While a statement is reading input or showing an array, the close becomes an interrupt
        // that is queued at the form rather than raised at once.
        Fgl::Event interrupt;
        interrupt.type = Fgl::BeforeField;
        interrupt.id = QStringLiteral("INTERRUPT");
        form->queueFieldEvent(interrupt);
        event->ignore();
        return;
    }
    default:
        // Outside the states above, a dialog still registered at the form has to be told;
        // otherwise nothing is waiting for an answer and the close is plain.
        if (form->hasRegisteredDialog()) {
            form->raiseFieldEvent(exitMenuEvent(), this);
            event->ignore();
            return;
        }
        event->accept();
        return;
    }
}

void Dialog::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once, so the menu cannot be a local object; it is created on the heap and
    // deletes itself when closed.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Dialog> self(this);
    // An entry without an installed command does nothing. The commands are looked up when an entry
    // is chosen, not when the menu opens.
    auto run = [self](const std::function<void(QWidget *)> &command) {
        if (self && command)
            command(self);
    };
    menu->addAction(tr("&Save Hard Copy"), this, [run] { run(hardCopyActions().save); });
    menu->addAction(tr("&Print Hard Copy"), this, [run] { run(hardCopyActions().print); });
    menu->addAction(tr("Copy Hard Copy to Clip&board"), this, [run] { run(hardCopyActions().copy); });
    menu->popup(event->globalPos());
    event->accept();
}

void applyDialogStyle(QWidget *widget)
{
    if (!widget)
        return;
    // The id selector keeps background and border to this widget, so its children do not inherit
    // them. The widget loses its former object name and style sheet, so it can no longer be found
    // under the old name.
    widget->setObjectName(QStringLiteral("myObject"));
    if (mdiModeEnabled()) {
        widget->setStyleSheet(
            QStringLiteral("#myObject { background-color: %1; padding-top: 10px; border: 1px solid %2; }")
                .arg(windowBackgroundColor().name(), borderColor().name()));
    } else {
        widget->setStyleSheet(
            QStringLiteral("#myObject { background-color: %1; }").arg(windowBackgroundColor().name()));
    }
}

const QStringList &exitButtonCaptions()
{
    // These carry the mnemonic "&", unlike the texts of menuCancelTexts, and also include Close
    // and Exit. The two lists are separate, so a new caption must be added to each one that should
    // know it.
    static const QStringList captions{QStringLiteral("&Ende"),      QStringLiteral("&Cancel"),
                                      QStringLiteral("&Abbrechen"), QStringLiteral("&Abbruch"),
                                      QStringLiteral("&Nein"),      QStringLiteral("&Beenden"),
                                      QStringLiteral("&Close"),     QStringLiteral("&Exit")};
    return captions;
}
