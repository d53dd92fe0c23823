/*
 * Turns one key event into a route in two stages. The build step reads the live application state
 * (popup, focus, current form) once into plain fields. The classifying methods then look at those
 * fields alone, so their answers agree with each other even if the focus moves in between. Both
 * wantsBuffering and isMenuCommandKey rest on the rule order in classify.
 */
#include "windows/keyrouting/keyroutedecision.h"

#include "forms/fglform.h"
#include "widgets/menu/ringmenu.h"
#include "widgets/menu/ringmenupulldown.h"
#include "windows/windowcontroller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {

constexpr int kFirstLatin1Printable = 0x20;
constexpr int kLastLatin1Printable = 0xff;

bool isFunctionKey(int key)
{
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

bool isFieldInputState(int state)
{
    return state == FglForm::InputState || state == FglForm::ConstructState ||
           state == FglForm::InputArrayState;
}

} // namespace

bool takesKeysDirectly(const QString &className)
{
    // Names are compared exactly, so a subclass that reports its own class name is not matched.
    static const QStringList editorClasses = {
        QStringLiteral("TextEditorWidget"), QStringLiteral("WebBrowser"),
        QStringLiteral("MarkdownEditor"),   QStringLiteral("HtmlEditor"),
        QStringLiteral("AiAssistantPanel"),
    };
    return editorClasses.contains(className);
}

KeyRouteDecision KeyRouteDecision::build(WindowController *handler, const QKeyEvent *event, int eventType,
                                         bool hasShortcutAction, bool searchVisible)
{
    KeyRouteDecision decision;
    if (event) {
        decision.key = event->key();
        decision.modifiers = static_cast<int>(event->modifiers());
    }
    decision.eventType = eventType;
    decision.hasShortcutAction = hasShortcutAction;
    decision.searchVisible = searchVisible;

    FglForm *form = handler ? qobject_cast<FglForm *>(handler->currForm()) : nullptr;
    if (QWidget *popup = QApplication::activePopupWidget()) {
        decision.popupOpen = true;
        if (form && form->pulldown())
            decision.popupIsFormPulldown = popup == form->pulldown();
    }
    if (QWidget *focus = QApplication::focusWidget()) {
        decision.focusClassName = QString::fromLatin1(focus->metaObject()->className());
        // The walk starts at the focus widget and climbs, because the focus may sit on an inner
        // child of an editor.
        for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
            if (takesKeysDirectly(QString::fromLatin1(widget->metaObject()->className()))) {
                decision.editorAncestor = true;
                break;
            }
        }
        // isAncestorOf is false for the widget itself, hence the separate comparison.
        if (form)
            decision.focusInsideForm = focus == form || form->isAncestorOf(focus);
        decision.ringMenuButton =
            qobject_cast<QPushButton *>(focus) && qobject_cast<RingMenu *>(focus->parentWidget());
    }
    if (form)
        decision.interactionState = form->currentMode();
    return decision;
}

int KeyRouteDecision::classify() const
{
    if (popupOpen)
        return PopupRoute;
    if (searchVisible)
        return SearchRoute;
    if (editorAncestor || takesKeysDirectly(focusClassName))
        return EditorRoute;
    // Tested before the menu state, so a form's enabled F-key action wins over a MENU.
    if ((isFunctionKey(key) || key == Qt::Key_Escape) && focusInsideForm && hasShortcutAction)
        return FormShortcutRoute;
    // The keypad modifier is left out of the mask, so Enter on the numeric keypad still counts as
    // unmodified.
    const int held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ringMenuButton && (modifiers & held) == 0)
        return RingButtonRoute;
    if (interactionState == FglForm::MenuState)
        return MenuRoute;
    return OrdinaryRoute;
}

bool KeyRouteDecision::wantsBuffering() const
{
    const int route = classify();
    if (route == RingButtonRoute)
        return true;
    // Shift is absent here, so Shift+A can be buffered, while Ctrl+A is refused although its key
    // code 0x41 is in range.
    const int commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return route == OrdinaryRoute && isFieldInputState(interactionState) && focusInsideForm &&
           key >= kFirstLatin1Printable && key <= kLastLatin1Printable && (modifiers & commandModifiers) == 0;
}

bool KeyRouteDecision::isMenuCommandKey() const
{
    if (popupIsFormPulldown && key == Qt::Key_Escape)
        return false;
    // An open popup would end classify at PopupRoute. Clearing the flag on a copy lets the
    // remaining rules decide for the form's own pulldown, with search and editors still ahead of
    // the menu, and leaves this snapshot unchanged.
    KeyRouteDecision copy = *this;
    if (copy.popupIsFormPulldown)
        copy.popupOpen = false;
    return copy.classify() == MenuRoute;
}
