#include "shell/keyrouting/applicationkeyfilter.h"

#include "assist/autocomplete/autocompletepopup.h"

#include "core/log/traceswitches.h"
#include "forms/fglform.h"
#include "screen/config/commandtables.h"
#include "screen/registry/programregistry.h"
#include "screen/screenhandler.h"
#include "shell/keyrouting/universalsearchlink.h"
#include "shell/mainframe/mainframe.h"
#include "widgets/actions/action.h"
#include "windows/keyrouting/keyroutedecision.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

namespace {

// The X11 key symbol of the left Shift key, which some input methods report as a key press of its own.
constexpr quint32 kShiftLeftNativeKey = 0xFFE1;

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

bool isReturnKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Its key with Ctrl, Shift and Alt as held; Meta and keypad are left out.
QKeySequence keySequence(const QKeyEvent *event)
{
    return FglForm::shortcutSequence(*event);
}

FglForm *liveForm(ScreenHandler *handler)
{
    return handler ? handler->currentForm() : nullptr;
}

QAction *shortcutAction(FglForm *form, const QKeyEvent *event)
{
    return form ? form->enabledActionForShortcut(keySequence(event)) : nullptr;
}

bool comboListOpen(FglForm *form)
{
    auto *combo = qobject_cast<QComboBox *>(form->currentFieldWidget());
    return combo && combo->view() && combo->view()->isVisible();
}

} // namespace

bool ApplicationKeyFilter::filter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        return shortcutOverride(static_cast<QKeyEvent *>(event));
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease:
        keyRelease(static_cast<QKeyEvent *>(event));
        return false;
    default:
        return false;
    }
}

bool ApplicationKeyFilter::shortcutOverride(QKeyEvent *event)
{
    if (isModifierKey(event->key()))
        return false;
    if (autocompleteChoosing(event)) {
        // No window shortcut (Escape's INTERRUPT, say) while the proposals under the field are open.
        event->accept();
        return false;
    }
    ScreenHandler *handler = NYX::ProgramRegistry::keyboardScreenHandler();
    FglForm *form = liveForm(handler);
    const int held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (form && form->currentMode() != FglForm::MenuState && isReturnKey(event->key()) &&
        (event->modifiers() & held) == 0 && comboListOpen(form)) {
        event->accept();
        return true;
    }
    QAction *action = shortcutAction(form, event);
    const KeyRouteDecision decision = KeyRouteDecision::build(
        handler, event, QEvent::ShortcutOverride, action != nullptr, NYX::UniversalSearchLink::isVisible());
    if (decision.isFormShortcut() || decision.wantsBuffering()) {
        event->accept();
        return false;
    }
    if (handler && decision.isMenuCommandKey()) {
        const QString command = handler->commandTables()->commandForKeySequence(keySequence(event));
        if (!command.isEmpty()) {
            const QString name = command.toLower();
            const QList<QAction *> actions = form ? form->actions() : QList<QAction *>();
            for (QAction *candidate : actions) {
                auto *menuAction = qobject_cast<Action *>(candidate);
                if (menuAction && menuAction->name() == name && menuAction->isEnabled()) {
                    menuAction->trigger();
                    break;
                }
            }
            event->accept();
            return true;
        }
    }
    return false;
}

bool ApplicationKeyFilter::autocompleteChoosing(const QKeyEvent *event)
{
    if (!AutocompletePopup::choosesInList(event->key()) || event->modifiers() != Qt::NoModifier)
        return false;
    // Only the list of the field being typed in; keys of every other field go their own way.
    const AutocompletePopup *popup = AutocompletePopup::visiblePopup();
    return popup && popup->field() && popup->field() == QApplication::focusWidget();
}

bool ApplicationKeyFilter::keyPress(QKeyEvent *event)
{
    // The field's popup chooses with these keys; they go to the field, where it watches, instead of through
    // the type-ahead replay, which hands keys to the field past its filters. Typed text still goes that way.
    if (autocompleteChoosing(event))
        return false;
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_K) {
        NYX::UniversalSearchLink::show();
        return true;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_W) {
        if (MainFrame *frame = MainFrame::instance())
            frame->toggleWindowNavigator();
        return true;
    }
    if (NYX::UniversalSearchLink::isVisible())
        return false;
    if (KeyRouteDecision::build(nullptr, event, QEvent::KeyPress, false, false).classify() ==
        KeyRouteDecision::EditorRoute)
        return false;

    ScreenHandler *handler = NYX::ProgramRegistry::keyboardScreenHandler();
    if (!handler)
        return false;
    FglForm *form = liveForm(handler);
    if (form)
        form->userActionPending = true;

    QAction *action = shortcutAction(form, event);
    const KeyRouteDecision decision = KeyRouteDecision::build(
        handler, event, QEvent::KeyPress, action != nullptr, NYX::UniversalSearchLink::isVisible());
    const int route = decision.classify();
    if (route == KeyRouteDecision::FormShortcutRoute) {
        // Keys typed before this one still wait for the program: the shortcut takes its turn behind them,
        // or it would act (accept, say) on fields they have not reached yet.
        if (event->spontaneous() && !handler->typeAhead().buffer().isEmpty()) {
            buffer(handler, *event);
            return true;
        }
        action->trigger();
        return true;
    }
    if (route == KeyRouteDecision::RingButtonRoute)
        return false;
    // An open menu (a context menu, the start menu bar) takes its own keys; they are no type-ahead.
    if (route == KeyRouteDecision::PopupRoute && !decision.popupIsFormPulldown)
        return false;
    if ((event->modifiers() == Qt::ShiftModifier && isReturnKey(event->key())) ||
        event->nativeVirtualKey() == kShiftLeftNativeKey)
        return false;

    m_lastKeyWasAutoRepeat = event->isAutoRepeat();
    // Without a window there is nothing to replay into: the key goes its own way.
    if (!form || !event->spontaneous() || form->currentMode() == FglForm::MenuState)
        return false;
    const int key = event->key();
    const bool navigation = key == Qt::Key_Tab || key == Qt::Key_Backtab || isReturnKey(key) ||
                            key == Qt::Key_Up || key == Qt::Key_Down;
    if (event->isAutoRepeat() && !navigation)
        return false;
    buffer(handler, *event);
    return true;
}

void ApplicationKeyFilter::buffer(ScreenHandler *handler, const QKeyEvent &event)
{
    handler->typeAhead().buffer().append(event);
    if (NYX::keyTraceEnabled()) {
        FglForm *form = liveForm(handler);
        QWidget *focus = QApplication::focusWidget();
        std::fprintf(stderr, "KEYTRACE buffered key=0x%x getch=%d buf=%d focus=%s/'%s' t=%lld\n", event.key(),
                     form ? (form->b_getch_swin ? 1 : 0) : -1, handler->typeAhead().buffer().count(),
                     focus ? focus->metaObject()->className() : "none",
                     focus ? focus->objectName().toLocal8Bit().constData() : "",
                     static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stderr);
    }
    QTimer::singleShot(0, handler, &ScreenHandler::replayKeyboard);
}

void ApplicationKeyFilter::keyRelease(QKeyEvent *event)
{
    if (event->isAutoRepeat() || !m_lastKeyWasAutoRepeat)
        return;
    ScreenHandler *handler = NYX::ProgramRegistry::keyboardScreenHandler();
    if (!handler)
        return;
    FglForm *form = liveForm(handler);
    if (form && form->context() && !form->isInInput() && !form->isInConstruct()) {
        m_lastKeyWasAutoRepeat = false;
        return;
    }
    if (form) {
        if (QWidget *field = form->currentFieldWidget()) {
            form->setFocusOnWidget(field, Qt::OtherFocusReason);
            QTimer::singleShot(0, handler, &ScreenHandler::sendBeforeEvents);
        }
    }
    m_lastKeyWasAutoRepeat = false;
}
