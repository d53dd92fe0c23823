/*
 * Builds a column of push buttons for actions and keeps it sorted. createButton gives a button its
 * caption, tooltip, icon and action and enters it in both the layout and m_buttonGroup; the
 * lookups read the group, while the layout only arranges the display. orderKey ranks a button by
 * the first Action it carries, and sortButtons refills the layout by that rank after an addition
 * or removal, before buttonsChanged is emitted. A click triggers the action directly, while the
 * buttonClicked overloads report through menuButtonPressed.
 */
#include "widgets/menu/actionmenu.h"

#include "core/values/keycodes.h"
#include "widgets/actions/action.h"
#include "widgets/menu/menutext.h"
#include "appearance/styling/buttonkind.h"
#include "appearance/styling/buttonscale.h"
#include "appearance/styling/buttonstylesheet.h"
#include "appearance/styling/tintedicons.h"

#include <QButtonGroup>
#include <QDebug>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMarginLeft = 4;
constexpr int kMarginTop = 21;
constexpr int kMarginRight = 11;
constexpr int kMarginBottom = 11;
// Sort ranks, lowest first: accept, cancel, function keys by number, other actions, and last the
// buttons without an Action.
constexpr int kKeyAccept = 0;
constexpr int kKeyCancel = 1;
constexpr int kKeyFunctionBase = 100;
constexpr int kKeyOther = 1000;
constexpr int kKeyNoAction = 9999;
constexpr int kMaxFunctionKeyTextLength = 3; // "f1" .. "f99"

// Plain QActions on the button are passed over, since only Action has the name and accelerator
// texts.
Action *firstActionOf(const QAbstractButton *button)
{
    if (!button)
        return nullptr;
    const QList<QAction *> carried = button->actions();
    for (QAction *action : carried) {
        if (auto *a = qobject_cast<Action *>(action))
            return a;
    }
    return nullptr;
}

QStringList acceleratorTexts(const Action *action)
{
    return {action->acceleratorName(), action->acceleratorName2(), action->acceleratorName3(),
            action->acceleratorName4()};
}

// "f" followed by a decimal number: the number; -1 otherwise.
int functionKeyNumber(const QString &lower)
{
    // Expects lower-case text: "f12" gives 12, while "f" and "find" give -1.
    if (!lower.startsWith(QLatin1Char('f')) || lower.size() < 2)
        return -1;
    bool ok = false;
    const int n = lower.mid(1).toInt(&ok, 10);
    return ok ? n : -1;
}

bool carriesActionNamed(const QAbstractButton *button, const QString &name)
{
    const QList<QAction *> carried = button->actions();
    for (QAction *candidate : carried) {
        auto *action = qobject_cast<Action *>(candidate);
        if (action && action->name() == name)
            return true;
    }
    return false;
}

} // namespace

int ActionMenu::orderKey(const QAbstractButton *button)
{
    const Action *action = firstActionOf(button);
    if (!action)
        return kKeyNoAction;
    // The name decides before the keys, and the first accelerator recognised wins. An action
    // "print" with "Ctrl+P" and "F5" gets 100 + 5 = 105; one whose first key is "F12" gets 0, the
    // rank of accept, not 112.
    const QString name = action->name().trimmed().toLower();
    if (name == QLatin1String("accept"))
        return kKeyAccept;
    if (name == QLatin1String("cancel") || name == QLatin1String("ende") || name == QLatin1String("abbruch"))
        return kKeyCancel;
    const QStringList accelerators = acceleratorTexts(action);
    for (const QString &text : accelerators) {
        const QString lower = text.trimmed().toLower();
        if (lower.isEmpty())
            continue;
        if (lower == QLatin1String("f12"))
            return kKeyAccept;
        if (lower == QLatin1String("escape") || lower == QLatin1String("esc"))
            return kKeyCancel;
        const int n = functionKeyNumber(lower);
        if (n >= 0)
            return kKeyFunctionBase + n;
    }
    return kKeyOther;
}

ActionMenu::ActionMenu(const QString &title, const QString &, QWidget *parent)
    : QGroupBox(title, parent)
    , m_layout(new QVBoxLayout(this))
    , m_buttonGroup(new QButtonGroup(this))
{
    setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The menu starts disabled and hidden, and adding buttons changes neither.
    setEnabled(false);
    hide();
    m_layout->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_layout->setContentsMargins(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom);
    m_layout->setSpacing(0);
    setStyleSheet(QStringLiteral("QGroupBox {border: 0px; }"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
}

QPushButton *ActionMenu::createButton(const QString &id, const QString &text, const QString &shortcut,
                                      QAction *action, int position)
{
    // A button without text is still created, grouped and sorted, but hidden: the lookups find it,
    // and actions() leaves it out.
    const bool visible = !text.isEmpty();
    const QString iconText = foldedIconName(text);

    auto *button = new QPushButton(this);
    QString caption = text;
    // Qt shows a doubled "&" as one character, whereas a single one would make the next letter a
    // mnemonic. text() returns the doubled form.
    caption.replace(QLatin1String("&"), QLatin1String("&&"));
    button->setText(caption);
    button->setFocusPolicy(Qt::NoFocus);
    const int kind = buttonKindForName(text, iconText);
    qDebug() << "ActionMenu::createButton called: text=" << text << "id=" << id << "action=" << action;

    QString svgName;
    QString tooltip = shortcut.isEmpty() ? text.trimmed() : shortcut;
    if (auto *a = qobject_cast<Action *>(action)) {
        const QStringList accelerators = acceleratorTexts(a);
        qDebug() << "ActionMenu: accelerators=" << accelerators;
        QStringList display;
        for (const QString &raw : accelerators) {
            const QString trimmed = raw.trimmed();
            if (trimmed.isEmpty())
                continue;
            const QString lower = trimmed.toLower();
            // The length test keeps longer texts such as "f100" from counting as a function key
            // here; they are shown as given.
            const bool functionKey =
                lower.size() <= kMaxFunctionKeyTextLength && functionKeyNumber(lower) >= 0;
            if (functionKey)
                display << QLatin1Char('F') + trimmed.mid(1);
            else if (lower == QLatin1String("escape"))
                display << QStringLiteral("ESC");
            else
                display << trimmed;
            // The first function key or Escape picks the icon, and later keys only reach the
            // tooltip. "Ctrl+S" with "F5" gives the icon "f5" and the tooltip line "Ctrl+S, F5".
            if (svgName.isEmpty()) {
                if (functionKey)
                    svgName = lower;
                else if (lower == QLatin1String("escape") || lower == QLatin1String("esc"))
                    svgName = QStringLiteral("escape");
            }
        }
        qDebug() << "ActionMenu: found svgName=" << svgName;
        if (!display.isEmpty())
            tooltip += QLatin1Char('\n') + display.join(QLatin1String(", "));
        qDebug() << "ActionMenu: tooltip set to:" << tooltip;
    } else {
        qDebug() << "ActionMenu: action is NULL or not Action type";
    }
    button->setToolTip(tooltip);

    if (svgName.isEmpty()) {
        svgName = id.toLower();
        qDebug() << "ActionMenu: svgName empty, using id:" << svgName;
    }
    // Accept and return share the F12 picture and cancel the Escape one, matching the keys that
    // orderKey ranks alike.
    if (svgName == QLatin1String("accept") || svgName == QLatin1String("return"))
        svgName = QStringLiteral("f12");
    else if (svgName == QLatin1String("cancel"))
        svgName = QStringLiteral("escape");

    const QString svgPath = QStringLiteral(":pics/svg/%1.svg").arg(svgName);
    const bool svgExists = QFile::exists(svgPath);
    qDebug() << "ActionMenu: trying SVG:" << svgPath << "exists:" << svgExists;
    // The icon is chosen in this order: the tinted SVG, the action's own icon (set further down
    // over the PNG), the PNG named after the folded text, the blank picture.
    if (svgExists) {
        button->setIcon(tintedButtonIcon(svgPath, kind));
    } else {
        const QString pngPath = QStringLiteral(":pics/%1.png").arg(iconText);
        button->setIcon(QIcon(QFile::exists(pngPath) ? pngPath : QStringLiteral(":pics/blank.png")));
    }
    button->setIconSize(QSize(buttonIconSize(), buttonIconSize()));
    button->setStyleSheet(buttonStyleSheet(kind, buttonMinimumWidth));
    button->setVisible(visible);

    if (action) {
        if (!svgExists && !action->icon().isNull())
            button->setIcon(action->icon());
        // Has to precede sortButtons(), because orderKey and the name lookups read the button's
        // action list. The button does not take ownership of the action.
        button->addAction(action);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
    }

    if (position >= 0 && position < m_layout->count())
        m_layout->insertWidget(position, button);
    else
        m_layout->addWidget(button);
    m_buttonGroup->addButton(button);
    sortButtons();
    Q_EMIT buttonsChanged();
    return button;
}

void ActionMenu::sortButtons()
{
    QList<QPushButton *> sorted = buttons();
    // The stable sort leaves buttons of equal rank in the order the group lists them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QPushButton *a, const QPushButton *b) { return orderKey(a) < orderKey(b); });
    // Takes all buttons out before adding them back, as addWidget() appends at the end.
    // removeWidget() neither deletes nor hides a button.
    for (QPushButton *button : std::as_const(sorted))
        m_layout->removeWidget(button);
    for (QPushButton *button : std::as_const(sorted))
        m_layout->addWidget(button);
}

void ActionMenu::remove(QPushButton *button)
{
    // The button must not be null. It leaves the group and the layout at once, so sortButtons()
    // and receivers of buttonsChanged no longer meet it; deleteLater() keeps the object alive
    // until the event loop runs again, which matters when its own click led here.
    m_buttonGroup->removeButton(button);
    m_layout->removeWidget(button);
    button->hide();
    button->deleteLater();
    sortButtons();
    Q_EMIT buttonsChanged();
}

void ActionMenu::removeButton(const QString &name)
{
    const QList<QPushButton *> all = buttons();
    for (QPushButton *button : all) {
        // Compares with the caption as stored and stops at the first match, so a second button
        // with the same caption stays.
        if (button->text() == name) {
            remove(button);
            return;
        }
    }
}

void ActionMenu::removeButtonForAction(const QString &actionName)
{
    if (QPushButton *button = buttonForAction(actionName))
        remove(button);
}

QPushButton *ActionMenu::buttonForAction(const QString &actionName) const
{
    const QList<QPushButton *> all = buttons();
    for (QPushButton *button : all) {
        // The name has to match exactly, including case and spaces; orderKey, in contrast, trims
        // and lowers it.
        if (carriesActionNamed(button, actionName))
            return button;
    }
    return nullptr;
}

Action *ActionMenu::getAction(const QString &name) const
{
    const QList<QPushButton *> all = buttons();
    for (QPushButton *button : all) {
        const QList<QAction *> carried = button->actions();
        for (QAction *candidate : carried) {
            auto *action = qobject_cast<Action *>(candidate);
            if (action && action->name() == name)
                return action;
        }
    }
    return nullptr;
}

QList<QPushButton *> ActionMenu::buttons() const
{
    // Builds a new list, so callers can remove buttons while walking it.
    QList<QPushButton *> result;
    const QList<QAbstractButton *> all = m_buttonGroup->buttons();
    for (QAbstractButton *button : all) {
        if (auto *push = qobject_cast<QPushButton *>(button))
            result.append(push);
    }
    return result;
}

QList<QAction *> ActionMenu::actions() const
{
    QList<QAction *> result;
    const QList<QPushButton *> all = buttons();
    for (QPushButton *button : all) {
        // isHidden() and isEnabledTo(this) look at the button's own state, so a hidden or disabled
        // menu still lists its actions. This method hides QWidget::actions(), which is not
        // virtual: a call through a QWidget pointer gets the menu's own list instead.
        if (!button->isHidden() && button->isEnabledTo(this))
            result.append(button->actions());
    }
    return result;
}

void ActionMenu::buttonClicked(int id)
{
    Q_EMIT menuButtonPressed(QString::number(id));
}

void ActionMenu::buttonClicked(QAbstractButton *button)
{
    if (!button)
        return;
    const QString text = button->text();
    if (text == QLatin1String("INTERRUPT") || text == QLatin1String("ACCEPT") ||
        text == QLatin1String("CANCEL")) {
        Q_EMIT menuButtonPressed(text);
        return;
    }
    bool ok = false;
    // Reads the number after the first character of the object name: "b7" sends 7 +
    // FunctionKeyBase as text. A name without such a number sends nothing.
    const int n = button->objectName().mid(1).toInt(&ok, 10);
    if (ok)
        Q_EMIT menuButtonPressed(QString::number(n + NYX::KeyCode::FunctionKeyBase));
}

void ActionMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // animateClick() shows the button pressed and then emits clicked, which triggers the
        // connected action. The key event still goes on to QGroupBox.
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()))
            focused->animateClick();
    }
    QGroupBox::keyPressEvent(event);
}

void ActionMenu::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
}
