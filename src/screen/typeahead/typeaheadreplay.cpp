#include "screen/typeahead/typeaheadreplay.h"

#include "core/log/traceswitches.h"
#include "forms/fglform.h"
#include "screen/typeahead/fieldkeytyping.h"
#include "screen/typeahead/formnavigation.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/textedit.h"
#include "widgets/menu/ringmenu.h"
#include "widgets/table/tableview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>

#include <cstdio>

namespace {

long long nowMs()
{
    return static_cast<long long>(QDateTime::currentMSecsSinceEpoch());
}

QByteArray className(const QObject *object)
{
    return object ? QByteArray(object->metaObject()->className()) : QByteArrayLiteral("none");
}

QByteArray objectName(const QObject *object)
{
    return object ? object->objectName().toLocal8Bit() : QByteArray();
}

void keyTrace(const char *format, auto... args)
{
    if (!NYX::keyTraceEnabled())
        return;
    std::fprintf(stderr, format, args...);
    std::fflush(stderr);
}

// The keys the window's actions answer from the application's key filter.
bool isShortcutKey(int key)
{
    return key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F35);
}

// Whether the keyboard focus is in the window, as for a key the window's actions answer when pressed.
bool keyboardInside(const FglForm *form)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && form->isEnabled() && (focus == form || form->isAncestorOf(focus));
}

bool isRepeatableNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

bool isArrayState(const FglForm *form)
{
    return form->isInArray();
}

TableView *focusedTable(FglForm *form)
{
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto *table = qobject_cast<TableView *>(widget))
            return form->isAncestorOf(table) ? table : nullptr;
    }
    if (auto *table = qobject_cast<TableView *>(form->currentFieldWidget()))
        return table;
    return nullptr;
}

bool comboPopupOpen(const ComboBox *combo)
{
    return combo->view() && combo->view()->isVisible();
}

// The popup's current entry becomes the combo's choice and the popup closes.
void takePopupEntry(ComboBox *combo)
{
    const QModelIndex index = combo->view()->currentIndex();
    if (index.isValid() && (index.flags() & Qt::ItemIsEnabled))
        combo->setCurrentIndex(index.row());
    combo->hidePopup();
}

} // namespace

bool TypeAheadReplay::waitsForProgram(const QKeyEvent &key)
{
    const int code = key.key();
    if (isShortcutKey(code))
        return true;
    switch (code) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        break;
    }
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    return key.text().isEmpty();
}

QWidget *TypeAheadReplay::keyTarget(FglForm *form)
{
    if (form->isInInputArray()) {
        if (TableView *table = focusedTable(form))
            return table->cellEditor();
        return nullptr;
    }
    return form->currentFieldWidget();
}

void TypeAheadReplay::replay(FglForm *form, bool &releaseRequested)
{
    if (!form)
        return;
    const int state = form->currentMode();
    if (!form->currentFieldWidget() && state != FglForm::MenuState) {
        if (!m_buffer.isEmpty())
            keyTrace("KEYTRACE replay ABORT: no currentField, state=%d buf=%d t=%lld\n", state,
                     m_buffer.count(), nowMs());
        return;
    }
    if (!m_buffer.isEmpty()) {
        QWidget *field = form->currentFieldWidget();
        keyTrace("KEYTRACE replay enter: getch=%d buf=%d field=%s/'%s' state=%d t=%lld\n",
                 form->b_getch_swin ? 1 : 0, m_buffer.count(), className(field).constData(),
                 objectName(field).constData(), state, nowMs());
    }

    m_inProgress = true;
    QPointer<FglForm> guard(form);
    // Each key is taken from the front as it is handled: what a delivered key causes (a move that
    // disarms the form) decides how the next one is treated.
    while (guard && !m_buffer.isEmpty()) {
        const QKeyEvent *front = m_buffer.first();
        const QKeyEvent key(front->type(), front->key(), front->modifiers(), front->text(),
                            front->isAutoRepeat(), front->count());
        const bool repeatNavigation = key.isAutoRepeat() && isRepeatableNavigationKey(key.key()) &&
                                      (form->isInInput() || form->isInConstruct());
        if (!repeatNavigation && form->b_getch_swin && form->localMoveCount() > 0) {
            releaseRequested = false;
            form->flushLocalFieldChanges();
            if (!guard)
                break;
        }
        if (form->b_getch_swin) {
            const bool heldMove = m_buffer.firstIsHeldMove();
            m_buffer.dropFirst();
            if (!heldMove)
                replayArmed(form, key);
            else if (form->currentMode() != FglForm::MenuState)
                form->nextfield(true); // a ring menu that came meanwhile has no field to leave
        } else if (!echo(form, key)) {
            break;
        }
    }
    m_inProgress = false;
    if (guard && releaseRequested && m_buffer.isEmpty() && form->b_getch_swin) {
        releaseRequested = false;
        form->flushLocalFieldChanges();
    }
}

bool TypeAheadReplay::replayArmed(FglForm *form, const QKeyEvent &key)
{
    const bool once = !key.isAutoRepeat();
    if (form->currentMode() == FglForm::MenuState) {
        if (RingMenu *menu = form->currentRingMenu()) {
            QWidget *target = QApplication::focusWidget();
            if (!target || !menu->isAncestorOf(target))
                target = menu;
            NYX::FormNavigation::deliverKey(target, key);
        }
        return true;
    }

    // A function key or Escape that stood in line behind typed keys does what it does when pressed in the
    // window: it triggers the window's action for it (not while the window is blocked, say by a RUN).
    if (isShortcutKey(key.key()) && keyboardInside(form)) {
        if (QAction *action = form->enabledActionForShortcut(FglForm::shortcutSequence(key))) {
            action->trigger();
            return true;
        }
    }

    const bool repeatNavigation = key.isAutoRepeat() && isRepeatableNavigationKey(key.key()) &&
                                  (form->isInInput() || form->isInConstruct());
    form->localReplay = repeatNavigation;
    QWidget *field = form->currentFieldWidget();
    auto *textEdit = qobject_cast<TextEdit *>(field);
    auto *combo = qobject_cast<ComboBox *>(field);
    const bool inArray = isArrayState(form);
    // An auto-repeated key moves an array's cursor without raising events; the flags hold for this key
    // only, so that the next move (a click, a key let go) reports again.
    QPointer<TableView> table = inArray ? focusedTable(form) : nullptr;
    if (table) {
        table->setIgnoreFocus(key.isAutoRepeat());
        table->setSuppressEvents(key.isAutoRepeat());
    }

    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (textEdit && !textEdit->wantReturns) {
            form->nextfield(once);
            break;
        }
        if (textEdit)
            NYX::FormNavigation::deliverKey(textEdit, key);
        if (combo) {
            if (comboPopupOpen(combo)) {
                takePopupEntry(combo);
            } else if (key.key() != Qt::Key_Tab && combo->count() > 0) {
                combo->showPopup();
                break;
            }
        }
        form->nextfield(once);
        break;
    case Qt::Key_Backtab:
        if (combo)
            NYX::FormNavigation::deliverKey(combo, key);
        else
            form->prevfield(once);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool up = key.key() == Qt::Key_Up;
        if (inArray) {
            up ? form->prevrow(once) : form->nextrow(once);
            break;
        }
        auto move = [&] { up ? form->prevfield(once) : form->nextfield(once); };
        if (combo) {
            if (comboPopupOpen(combo)) {
                NYX::FormNavigation::deliverKey(combo, key);
                const QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                NYX::FormNavigation::deliverKey(combo, space);
            } else if (combo->currentText().trimmed().isEmpty() && combo->count() > 0) {
                combo->showPopup();
            } else {
                move();
            }
            break;
        }
        move();
        break;
    }
    default: {
        QWidget *target = keyTarget(form);
        if (!FieldKeyTyping::takes(target, key)) {
            NYX::FormNavigation::deliverKey(target, key);
            break;
        }
        // Typed text goes to the field here, not through the form's filter: the filter would move on from a
        // filled auto-next field only once the whole replay is over, and the keys after this one would
        // be refused by the full field. The move comes right after the key, as when typed directly.
        target->setFocus(Qt::OtherFocusReason);
        if (FieldKeyTyping::type(form, target, key))
            form->nextfield(true);
        break;
    }
    }
    if (table) {
        table->setIgnoreFocus(false);
        table->setSuppressEvents(false);
    }
    form->localReplay = false;
    return true;
}

bool TypeAheadReplay::echo(FglForm *form, const QKeyEvent &key)
{
    if (waitsForProgram(key)) {
        keyTrace("KEYTRACE STALL: key=0x%x held (not echo-only), buf=%d t=%lld\n", key.key(),
                 m_buffer.count(), nowMs());
        return false;
    }
    QWidget *target = keyTarget(form);
    if (!target) {
        keyTrace("KEYTRACE STALL: key=0x%x has NO echo target (inputArray=%d), buf=%d t=%lld\n", key.key(),
                 form->isInInputArray() ? 1 : 0, m_buffer.count(), nowMs());
        return false;
    }
    keyTrace("KEYTRACE ECHO: key=0x%x -> %s/'%s' t=%lld\n", key.key(), className(target).constData(),
             objectName(target).constData(), nowMs());
    if (!FieldKeyTyping::takes(target, key)) {
        NYX::FormNavigation::echoKey(target, key);
        m_buffer.dropFirst();
        return true;
    }
    const bool moveOn = FieldKeyTyping::type(form, target, key);
    m_buffer.dropFirst();
    if (!moveOn)
        return true;
    // The field is full: moving on needs the program, so the move waits in front of the keys typed after
    // it, which then reach the next field.
    m_buffer.prependHeldMove();
    keyTrace("KEYTRACE AUTONEXT: move held, buf=%d t=%lld\n", m_buffer.count(), nowMs());
    return false;
}
