/*
 * Sorts the raw Qt events of a form's widgets and turns them into field moves, row moves and
 * requests to the program. Everything enters through filter(), which first runs steps that merely
 * observe (resize, focus, key runs, calendar, press) and then lets leftRelease, the field context
 * menu or keyPress decide whether the event is consumed. The moves themselves are made by FglForm
 * and FieldNavigator. A press leaves m_comboListPress behind for the release that follows it, and
 * m_lastKey together with the form's creationClock links one arrow key to the next.
 */
#include "forms/eventfilter/formeventfilter.h"

#include "forms/eventfilter/fieldcontextmenu.h"
#include "forms/fglform.h"
#include "forms/geometry/formgeometry.h"
#include "forms/navigation/fieldnavigator.h"
#include "forms/statusbar/statusbar.h"
#include "widgets/context/context.h"
#include "widgets/fields/buttonedit.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/tablemodel.h"
#include "widgets/table/tableview.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace {

// The list view in a combo box's drop-down is a private Qt class, so it can be recognised only by
// its class name through inherits().
constexpr const char *comboListClass = "QComboBoxListView";

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Qt gives a letter the same key code with and without Shift, so "a" and "A" both lie between
// Key_A and Key_Z. Space, punctuation and accented letters fall outside and do not trigger an
// automatic move.
bool isLetterOrDigit(int key)
{
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

bool isInputOrConstruct(const FglForm *form)
{
    return form->isInInput() || form->isInConstruct();
}

bool isArrayState(const FglForm *form)
{
    return form->isInArray();
}

// False for a null object and for a form without a context. The const_cast is there because the
// list holds non-const pointers; the object is not changed.
bool inFieldList(const FglForm *form, const QObject *object)
{
    const Context *context = form->context();
    return object && context && context->fieldList().contains(const_cast<QObject *>(object));
}

// The combo box the object belongs to (the box itself, its line edit or its drop-down list), or null.
QComboBox *owningCombo(QObject *object)
{
    // The drop-down list hangs below the box through Qt's popup container, so several parent steps
    // may be needed before the box is found.
    for (QObject *step = object; step; step = step->parent()) {
        if (auto *combo = qobject_cast<QComboBox *>(step))
            return combo;
    }
    return nullptr;
}

// The field of the watched object: the object itself, or the scroll area (text field, table) whose
// viewport it is, where the mouse lands.
template<typename Field>
Field *fieldOrViewportOwner(QObject *watched)
{
    if (auto *field = qobject_cast<Field *>(watched))
        return field;
    auto *owner = qobject_cast<Field *>(watched ? watched->parent() : nullptr);
    // Having the right parent is not enough: other direct children of the scroll area give null,
    // so that a click on them is not taken for one on its content.
    return owner && owner->viewport() == watched ? owner : nullptr;
}

// A line edit or text field that takes no input: disabled, or also read-only when that counts.
bool isIdleTextField(QObject *watched, bool readOnlyCounts)
{
    // The caller chooses how strict the test is: leftPress counts read-only fields as idle,
    // activateInputOnIdleField counts just the disabled ones.
    if (auto *edit = qobject_cast<LineEdit *>(watched))
        return !edit->isEnabled() || (readOnlyCounts && edit->isReadOnly());
    if (auto *text = fieldOrViewportOwner<TextEdit>(watched))
        return !text->isEnabled() || (readOnlyCounts && text->isReadOnly());
    return false;
}

// Runs the action of a field's embedded button (a button edit's or a date field's calendar).
void clickFieldButton(QWidget *field)
{
    // Null, or a widget of neither kind, does nothing, so callers may pass a parent widget without
    // checking its type.
    if (auto *buttonEdit = qobject_cast<ButtonEdit *>(field))
        buttonEdit->buttonClicked();
    else if (auto *date = qobject_cast<DateEdit *>(field))
        date->buttonClicked();
}

// A table inside the object that does not take input (DISPLAY ARRAY), or null.
TableView *displayTableIn(QObject *object)
{
    // The object must not be null. When it is no table itself, the first table found anywhere
    // below it is the one examined.
    auto *table = qobject_cast<TableView *>(object);
    if (!table)
        table = object->findChild<TableView *>();
    // A table without a model counts as a display table too; only a model in input mode rules it
    // out.
    if (table && !(table->tableModel() && table->tableModel()->inputMode()))
        return table;
    return nullptr;
}

} // namespace

FormEventFilter::FormEventFilter(FglForm *form, FieldNavigator *navigator)
    : m_form(form)
    , m_navigator(navigator)
{
}

// The order of the steps matters. Table and focus are settled before a release or key is judged,
// and the press is recorded before the release asks for it. True keeps the event from the widget;
// false lets the widget handle it as usual.
bool FormEventFilter::filter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A sub-window resized while a mouse button is held was dragged by the user: its size is saved.
    if (type == QEvent::Resize && qobject_cast<QMdiSubWindow *>(watched) &&
        QApplication::mouseButtons() != Qt::NoButton)
        m_form->formGeometry().setUserResized(true);

    // Null for events that are no mouse events, which makes left false and skips the left-button
    // branches below.
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    const bool left = mouse && mouse->button() == Qt::LeftButton;
    if (type == QEvent::MouseButtonRelease && left) {
        if (auto *table = fieldOrViewportOwner<TableView>(watched))
            tableRelease(table);
    }

    if (type == QEvent::KeyPress) {
        if (qobject_cast<LineEdit *>(watched) || qobject_cast<TextEdit *>(watched))
            static_cast<QWidget *>(watched)->setFocus(Qt::OtherFocusReason);
        // Other keys are passed on as well, because any key between two arrow presses has to end
        // the run.
        if (m_form->isInDisplayArray())
            verticalRun(static_cast<QKeyEvent *>(event)->key());
    }
    calendarKey(event);

    // The press lands on the list's viewport, so its parent is tested. Each left press overwrites
    // the flag: pressing on the box to open the list and releasing over the list leaves it false,
    // and that release does not count as a pick.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && left)
        m_comboListPress = watched->parent() && watched->parent()->inherits(comboListClass);
    if (type == QEvent::MouseButtonPress && left)
        leftPress(watched);

    if (type == QEvent::MouseButtonRelease && left)
        return leftRelease(watched, mouse);
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton &&
        FieldContextMenu::showFor(m_form, watched, mouse->globalPosition().toPoint()))
        return true;

    // The form itself sees the keys its fields left; they go on to the form and its window.
    if (type != QEvent::KeyPress || watched == m_form)
        return false;
    return keyPress(watched, static_cast<QKeyEvent *>(event));
}

// Example: Down after a pause is no repeat, so fieldChangeSent is cleared and the table reports at
// once. Down again 120 ms later is a repeat: the table defers its row change and the 500 ms timer
// starts. Each further Down within 200 ms restarts the timer, so sendFieldChange runs 500 ms after
// the last one. Up straight after Down begins a new run, since the key differs.
void FormEventFilter::verticalRun(int key)
{
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const qint64 sinceLast = m_repeatClock ? m_repeatClock() : m_form->creationClock.elapsed();
        auto *table = qobject_cast<TableView *>(m_form->currentFocus());
        const bool repeating = sinceLast <= verticalRepeatMs && key == m_lastKey;
        if (table)
            table->setDeferredRowChange(repeating);
        if (repeating)
            m_form->fieldChangeTimer->start(fieldChangeDelayMs);
        else
            m_form->fieldChangeSent = false;
        // From the first arrow key on, the clock measures the time since the last arrow key and no
        // longer the age of the form.
        m_form->creationClock.restart();
    }
    m_lastKey = key;
}

// Gets every event and picks its own. The types are compared as int because the two custom types
// are plain numbers and not members of QEvent::Type. The event is not consumed here and goes on
// through filter().
void FormEventFilter::calendarKey(QEvent *event)
{
    const int type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != customKeyPressType &&
        type != customKeyReleaseType)
        return;
    // A custom event need not be a QKeyEvent just because its type number fits, hence the checked
    // cast.
    const auto *key = dynamic_cast<const QKeyEvent *>(event);
    if (!key || key->key() != Qt::Key_F9)
        return;
    // The press, its release and the copies the form's widgets see on the way up all come here: the
    // date field opens one calendar at a time.
    if (auto *date = qobject_cast<DateEdit *>(m_form->currentFocus()))
        date->buttonClicked();
}

// Works during INPUT, CONSTRUCT and the array statements; leftRelease covers the remaining states
// through activateInputOnIdleField. The two tests complement each other, so in an unchanged state
// one click asks the program once. A table counts as idle here unless INPUT ARRAY runs.
void FormEventFilter::leftPress(QObject *watched)
{
    if (!isInputOrConstruct(m_form) && !isArrayState(m_form))
        return;
    if (isIdleTextField(watched, true) ||
        (fieldOrViewportOwner<TableView>(watched) && !m_form->isInInputArray()))
        m_form->sendactivateinputevent();
}

void FormEventFilter::activateInputOnIdleField(QObject *watched)
{
    if (isIdleTextField(watched, false) || fieldOrViewportOwner<TableView>(watched))
        m_form->sendactivateinputevent();
}

// Acts only when the mouse is over a read-only column. In INPUT ARRAY a click there on another row
// still changes the row, but lands on that row's first visible column that takes input.
void FormEventFilter::tableRelease(TableView *table)
{
    const QModelIndex mouse = table->getMousePos();
    if (!mouse.isValid() || !table->isReadOnlyColumn(mouse.column()))
        return;
    const QModelIndex current = table->currentIndex();
    if (m_form->isInInputArray() && mouse.row() != -1 && mouse.row() != current.row()) {
        const int columns = table->model() ? table->model()->columnCount() : 0;
        for (int column = 0; column < columns; ++column) {
            if (!table->isColumnHidden(column) && !table->isReadOnlyColumn(column)) {
                // setCurrentField counts rows and columns from 1, the model from 0: a click in
                // model row 4 whose first usable column is 2 becomes setCurrentField(5, 3, true).
                table->setCurrentField(mouse.row() + 1, column + 1, true);
                return;
            }
        }
        return;
    }
    // NoUpdate sets the current cell without changing what is selected.
    if (table->selectionModel())
        table->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

// Checks from the special to the general: field button, form state, pick in a combo list, part of
// a combo box, the current field, another field. The order counts, because a combo's inner widget
// is not in the field list itself and has to be mapped to its box first.
bool FormEventFilter::leftRelease(QObject *watched, QMouseEvent *event)
{
    // An ignored mouse event can travel on to the parent widgets.
    event->ignore();
    QWidget *current = m_form->currentFocus();

    if (auto *button = qobject_cast<QPushButton *>(watched); button && !fieldButtonRelease(button))
        return false;

    if (!isInputOrConstruct(m_form)) {
        if (!isArrayState(m_form))
            activateInputOnIdleField(watched);
        return false;
    }

    if (watched->inherits(comboListClass) && m_comboListPress) {
        // The lambda runs after this event, when the box or the form may be gone, so both are held
        // by QPointer. It moves on only if the list is closed, input is still awaited and the
        // cursor is still on this box; a cursor moved elsewhere in the meantime stays where it is.
        QPointer<QComboBox> combo = owningCombo(watched);
        QPointer<FglForm> form = m_form;
        // Picking an item with the mouse moves on once the list has closed.
        QTimer::singleShot(0, m_form, [form, combo] {
            if (form && combo && !combo->view()->isVisible() && isInputOrConstruct(form) &&
                form->currentFocus() == combo)
                form->nextfield(true);
        });
    }
    if (auto *combo = qobject_cast<ComboBox *>(watched->parent());
        combo && inFieldList(m_form, combo) && combo != current) {
        m_navigator->jumpToField(combo, true);
        return true;
    }
    // The release on the current field ends here, except for a check box, which needs it to
    // toggle.
    if (watched == current)
        return !qobject_cast<CheckBox *>(watched);
    if (inFieldList(m_form, watched)) {
        auto *widget = static_cast<QWidget *>(watched);
        // The release is consumed below, so the box would stay drawn as pressed. Its click is
        // stored for the navigator instead, and the pressed look is taken back.
        if (auto *check = qobject_cast<CheckBox *>(widget); check && check->isDown()) {
            m_navigator->setPendingClick(check);
            check->setDown(false);
        }
        m_navigator->jumpToField(widget, true);
        return true;
    }
    return false;
}

// True means that the form has a context and leftRelease shall go on with its other checks, not
// that the button did something.
bool FormEventFilter::fieldButtonRelease(QPushButton *button)
{
    if (!m_form->context())
        return false;
    QWidget *field = button->parentWidget();
    QWidget *current = m_form->currentFocus();
    if (inFieldList(m_form, field) && isInputOrConstruct(m_form)) {
        if (field == current) {
            clickFieldButton(field);
        } else {
            // The click is stored before the jump starts, so that it is already known when the
            // cursor arrives.
            m_navigator->setPendingClick(button);
            m_navigator->jumpToField(field, true);
        }
    } else if (m_form->isInInputArray()) {
        // The button of the open cell editor of the current table.
        auto *table = qobject_cast<TableView *>(current);
        // In INPUT ARRAY the button belongs to a cell editor, which is compared with the table's
        // open one. The test for a null field matters: a button without a parent and a table
        // without an open editor would otherwise compare as equal.
        if (table && field && table->cellEditor() == field)
            clickFieldButton(field);
    }
    return true;
}

void FormEventFilter::queueNextField()
{
    // Queued, because the key has not reached the field yet. The move runs after the character has
    // been entered.
    QMetaObject::invokeMethod(m_form, "nextfield", Qt::QueuedConnection, Q_ARG(bool, true));
}

void FormEventFilter::autoNext(QObject *watched, QKeyEvent *key)
{
    if (!isLetterOrDigit(key->key()))
        return;
    if (auto *edit = qobject_cast<LineEdit *>(watched); edit && edit->autoNext) {
        const StatusBar *bar = m_form->formStatusBar();
        const bool overwrite = bar && bar->isOverwriteMode();
        // With a maximum length of 1 and "A" already in the field, the next letter or digit moves
        // on even if the "A" is selected, since the selection test belongs to the second rule
        // alone.
        const bool singleFull = edit->maxLength() == 1 && edit->text().size() == 1;
        // One move per key, even when both rules hold.
        if (singleFull || (edit->isFullAfterKey(overwrite) && !edit->hasSelectedText()))
            queueNextField();
        return;
    }
    if (auto *text = qobject_cast<TextEdit *>(watched);
        text && text->autoNext && text->isFullAfterKey() && !text->textCursor().hasSelection())
        queueNextField();
}

// True means the arrow key is used up, which also happens when the form is in none of the tested
// states.
bool FormEventFilter::verticalKey(QObject *watched, bool up)
{
    if (auto *text = qobject_cast<TextEdit *>(watched)) {
        const Context *context = m_form->context();
        const QList<QObject *> fields = context ? context->fieldList() : QList<QObject *>();
        // Inside the last field the text field moves its own cursor.
        if (!fields.isEmpty() && fields.last() && fields.last()->objectName().contains(text->objectName()))
            return false;
        up ? m_form->prevfield(true) : m_form->nextfield(true);
        return true;
    }
    // The box or its list uses the arrow keys itself to change the item.
    if (owningCombo(watched))
        return false;
    if (isInputOrConstruct(m_form))
        up ? m_form->prevfield(true) : m_form->nextfield(true);
    else if (isArrayState(m_form))
        up ? m_form->prevrow(true) : m_form->nextrow(true);
    return true;
}

bool FormEventFilter::returnKey(QObject *watched, QKeyEvent *key)
{
    if (auto *text = qobject_cast<TextEdit *>(watched)) {
        // Return stays in the text field as a line break when Shift is held or the field wants
        // returns.
        if ((key->modifiers() & Qt::ShiftModifier) || text->wantReturns)
            return false;
        m_form->nextfield(true);
        return true;
    }
    if (displayTableIn(watched) && isArrayState(m_form)) {
        // The signal runs through the form's accept gate, which leads to acceptTriggered.
        Q_EMIT m_form->accepted();
        return true;
    }
    if (owningCombo(watched)) {
        m_form->nextfield(true);
        key->ignore();
        return true;
    }
    m_form->nextfield(true);
    return true;
}

// The order of the checks decides who gets a key: the window for modified Tabs, then field moves,
// then arrows and Return, then overwriting, and at last Home and End in a table. False leaves the
// key to the widget.
bool FormEventFilter::keyPress(QObject *watched, QKeyEvent *key)
{
    const int code = key->key();
    if (!m_form->b_getch_swin)
        return true;
    // Tab with Control or Alt belongs to the window (tab switching), not to the fields.
    const bool plainTab = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if ((code == Qt::Key_Tab || code == Qt::Key_Backtab) && !plainTab)
        return false;
    if (code == Qt::Key_Backtab) {
        m_form->prevfield(true);
        return true;
    }
    if (code == Qt::Key_Tab) {
        if (auto *text = qobject_cast<TextEdit *>(watched); text && text->wantTabs)
            return false;
        m_form->nextfield(true);
        return true;
    }
    if (isReturn(code) && watched->inherits(comboListClass)) {
        // The move is made here, yet the key still goes to the list, which needs it to pick the
        // item.
        m_form->nextfield(true);
        return false;
    }
    // Consumes nothing: it may queue a move, and the key goes on to the widget.
    autoNext(watched, key);
    if (code == Qt::Key_Up || code == Qt::Key_Down)
        return verticalKey(watched, code == Qt::Key_Up);
    if (isReturn(code))
        return returnKey(watched, key);

    StatusBar *bar = m_form->formStatusBar();
    // The keypad flag is removed so that Insert on the numeric keypad counts as Insert without
    // modifiers.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (code == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        if (bar)
            bar->toggleOverwriteMode();
        return true;
    }
    const bool overwrite = bar && bar->isOverwriteMode();
    auto *text = qobject_cast<TextEdit *>(watched);
    // Ctrl and Ctrl+Shift are compared as exact sets. Ctrl+C is left alone, while Ctrl+Alt, which
    // many keyboards send for AltGr, still overwrites with its character.
    if (overwrite && !key->text().isEmpty() && key->text().at(0).isPrint() && code != Qt::Key_Delete &&
        modifiers != Qt::ControlModifier && modifiers != (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (auto *edit = qobject_cast<LineEdit *>(watched)) {
            edit->overwriteKey(key);
            return true;
        }
        // A text field overwrites by itself once its mode is on, so the key is passed through to
        // it.
        if (text)
            text->setOverwriteMode(true);
        return false;
    }
    if (auto *table = qobject_cast<TableView *>(m_form->currentFocus());
        table && (code == Qt::Key_Home || code == Qt::Key_End) && table->model() && table->selectionModel()) {
        if (!table->hasFocus())
            table->setFocus(Qt::OtherFocusReason);
        // Row numbers start at 0: with 12 enterable rows, End goes to row 11. The column stays the
        // same.
        const int row = code == Qt::Key_Home ? 0 : table->enterableRowCount() - 1;
        table->selectionModel()->setCurrentIndex(table->model()->index(row, table->currentIndex().column()),
                                                 QItemSelectionModel::NoUpdate);
        return true;
    }
    // Takes back the mode set above after the user has switched overwriting off.
    if (text && !overwrite)
        text->setOverwriteMode(false);
    return false;
}
