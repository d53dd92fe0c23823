/*
 * Moves the cursor between the fields of a form's dialog and queues the BEFORE and AFTER events
 * the program registered for the fields passed. The next and previous moves choose a target and
 * end in jumpToField, which first takes the focus from the current field, as that can run a value
 * check that jumps elsewhere. During local replay the fields are moved at once and their path is
 * recorded; flushLocalFieldChanges later turns it into events. Otherwise the events are queued,
 * and the widget gets its focus here when a full jump finds none to send.
 */
#include "forms/navigation/fieldnavigator.h"

#include "core/log/traceswitches.h"
#include "forms/fglform.h"
#include "forms/lookup/fieldshown.h"
#include "forms/lookup/formfieldlookup.h"
#include "forms/navigation/fieldwalk.h"
#include "widgets/context/context.h"
#include "widgets/fields/buttonedit.h"
#include "widgets/fields/checkbox.h"
#include "widgets/fields/combobox.h"
#include "widgets/fields/dateedit.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/tableview.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>
#include <QtDebug>

#include <cstdio>

namespace {

const QLatin1StringView idSeparator(",");
const char noEntryProperty[] = "noEntry";

// Field lists hold objects that need not be widgets; those, and null entries, become null here and
// are skipped by the callers.
QWidget *asWidget(QObject *object)
{
    return qobject_cast<QWidget *>(object);
}

// The field's noEntry mark: the property when the field carries one, else the entry field's own flag.
int noEntryOf(const QWidget *widget)
{
    // A property that is set, even to 0, overrides the widget's own flag. Without either, the
    // field counts as enterable.
    const QVariant property = widget->property(noEntryProperty);
    if (property.isValid())
        return property.toInt();
    if (auto *edit = qobject_cast<const LineEdit *>(widget))
        return edit->noEntry ? 1 : 0;
    if (auto *text = qobject_cast<const TextEdit *>(widget))
        return text->noEntry ? 1 : 0;
    return 0;
}

QByteArray nameOf(const QWidget *widget)
{
    return widget ? widget->objectName().toUtf8() : QByteArray();
}

// Writes without testing the trace switch, so callers test it first and build no text when it is
// off.
void keyTrace(const QByteArray &line)
{
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

bool isArrayState(int mode)
{
    return mode == FglForm::DisplayArrayState || mode == FglForm::InputArrayState;
}

// The combo box's list is opened on entry once control returns to the event loop, when the field still
// is where the user is.
void openComboListLater(FglForm *form, ComboBox *combo)
{
    QPointer<FglForm> formGuard(form);
    QPointer<ComboBox> guard(combo);
    QTimer::singleShot(0, form, [formGuard, guard] {
        if (!formGuard || !guard)
            return;
        FglForm *target = formGuard.data();
        ComboBox *box = guard.data();
        // The user may have moved on before the timer fires. A box that is already the pending
        // focus has had its list opened, so it is not opened again.
        if (target->currentFocus() != box || !target->isInInput() || target->pendingFocus() == box)
            return;
        if (!box->isEnabled() || !box->isVisible() || box->count() < 1 || !box->isActiveWindow())
            return;
        // The nearest enclosing MDI window decides: a list must not pop up over another window
        // that is active now.
        for (QWidget *parent = box->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(parent)) {
                if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
                    return;
                break;
            }
        }
        // Set before the popup, because showing it can move the focus and bring setFocusOnWidget
        // back here; the mark keeps that from scheduling another popup.
        target->setPendingFocus(box);
        box->showPopup();
    });
}

} // namespace

FieldNavigator::FieldNavigator(FglForm *form)
    : m_form(form)
{
}

// A constrained form offers just the fields that take input now; otherwise the list is the
// dialog's whole field list and the callers do the filtering.
QList<QObject *> FieldNavigator::moveList() const
{
    if (m_form->constrained) {
        QList<QObject *> list;
        for (QWidget *widget : FormFieldLookup::constrainList(m_form))
            list.append(widget);
        return list;
    }
    Context *context = m_form->context();
    return context ? context->fieldList() : QList<QObject *>();
}

// Returns false when a jump started while the focus was being cleared. The caller must then stop,
// or it would override the field that jump chose.
bool FieldNavigator::takeFocusFromCurrent()
{
    const quint64 jumps = m_jumps;
    if (QWidget *current = m_form->currentFocus())
        current->clearFocus();
    // Leaving the field ran its value check, which may have put the cursor back on it.
    return m_jumps == jumps;
}

// Looks for a target behind the current field, then from the top of the list, and hands its name
// to setCurrentField.
void FieldNavigator::nextField(bool change)
{
    Context *context = m_form->context();
    if (!context)
        return;
    QWidget *current = m_form->currentFocus();
    const QList<QObject *> fields = context->fieldList();
    const bool wrap = context->getOption(ContextOption::Wrap) != 0;
    // The end is judged by the dialog's full field list, not the constrained one. Without WRAP the
    // last field accepts the dialog in INPUT and CONSTRUCT; in local replay nothing happens.
    if (!wrap && !fields.isEmpty() && current && fields.last() == current) {
        // Accepting leaves the field first (its AFTER FIELD).
        if (!m_form->localReplay && (m_form->isInInput() || m_form->isInConstruct()))
            m_form->accept();
        return;
    }

    const QList<QObject *> list = moveList();
    const qsizetype at = current ? list.indexOf(current) : -1;
    QWidget *target = nullptr;
    if (at >= 0 && at < list.size() - 1) {
        for (qsizetype i = at + 1; i < list.size() && !target; ++i) {
            QWidget *entry = asWidget(list.at(i));
            if (!entry)
                continue;
            // The direct neighbour is refused just for a noEntry of 1, later fields for a value
            // other than 0. A field marked 2 is thus entered from the one before it but skipped
            // from further back.
            const bool qualifies =
                i == at + 1
                    ? entry->isEnabled() && !entry->isHidden() && noEntryOf(entry) != 1
                    : entry->isEnabled() && FormFieldLookup::isShownOnItsPage(entry) && noEntryOf(entry) == 0;
            if (qualifies)
                target = entry;
        }
    }
    if (!target) {
        if (list.size() < 2) {
            target = current;
        } else {
            // Reached at the end of the list, when nothing behind qualifies or when the cursor is
            // not in the list. The last entry is left out: of three, the first two are tried.
            for (qsizetype i = 0; i < list.size() - 1 && !target; ++i) {
                QWidget *entry = asWidget(list.at(i));
                if (entry && entry->isEnabled() && !entry->isHidden())
                    target = entry;
            }
        }
    }
    if (target)
        setCurrentField(target->objectName(), change);
}

// Going back does not look at noEntry until it goes round the end. Without a current field in the
// list, at is -1 and the search starts there directly.
void FieldNavigator::prevField(bool sendEvent)
{
    if (!m_form->context())
        return;
    const QList<QObject *> list = moveList();
    QWidget *current = m_form->currentFocus();
    const qsizetype at = current ? list.indexOf(current) : -1;
    for (qsizetype i = at - 1; i >= 0; --i) {
        QWidget *entry = asWidget(list.at(i));
        if (entry && entry->isEnabled() && FormFieldLookup::isShownOnItsPage(entry)) {
            jumpToField(entry, sendEvent);
            return;
        }
    }
    // Back past the first field: round to the last enterable one, whatever WRAP says.
    for (qsizetype i = list.size() - 1; i >= 1; --i) {
        QWidget *entry = asWidget(list.at(i));
        if (entry && entry->isEnabled() && FormFieldLookup::isShownOnItsPage(entry) &&
            noEntryOf(entry) == 0) {
            jumpToField(entry, sendEvent);
            return;
        }
    }
}

void FieldNavigator::setCurrentField(const QString &fieldName, bool sendEvents)
{
    Context *context = m_form->context();
    if (fieldName.isEmpty() || !context)
        return;
    if (!takeFocusFromCurrent())
        return;
    QWidget *current = m_form->currentFocus();
    QWidget *target = nullptr;
    // The current field is matched first, so a name shared by several fields stays with the one
    // the cursor is on.
    if (current && current->objectName() == fieldName) {
        target = current;
    } else {
        for (QObject *entry : context->fieldList()) {
            if (QWidget *widget = asWidget(entry); widget && widget->objectName() == fieldName) {
                target = widget;
                break;
            }
        }
    }
    if (!target) {
        qDebug().noquote() << QStringLiteral("NO FIELD FOUND: ") + fieldName;
        return;
    }
    jumpToField(target, sendEvents);
}

void FieldNavigator::jumpToField(QWidget *field, bool sendEvents)
{
    if (!field || !field->isEnabled())
        return;
    // Counted before the focus is taken below, so this jump does not look like an interruption to
    // its own check, while an outer takeFocusFromCurrent notices it.
    ++m_jumps;
    QWidget *current = m_form->currentFocus();
    if (m_form->localReplay && current) {
        if (m_path.isEmpty())
            m_path.append(current);
        // Going back to a field on the path cuts off what came after it: A, B, C and a jump to B
        // leave A, B. The path changes before the focus does, so a value check that jumps back to
        // A shortens it properly.
        const qsizetype known = m_path.indexOf(field);
        if (known >= 0)
            m_path.resize(known + 1);
        else
            m_path.append(field);
        if (NYX::keyTraceEnabled()) {
            keyTrace(QByteArray("KEYTRACE LOCALMOVE -> '") + nameOf(field) +
                     "' path=" + QByteArray::number(m_path.size()) +
                     " getch=" + (m_form->b_getch_swin ? "1" : "0") + "\n");
        }
        if (!takeFocusFromCurrent())
            return;
        m_form->setCurrentFocus(field);
        setFocusOnWidget(field);
        return;
    }

    if (!takeFocusFromCurrent())
        return;
    Context *context = m_form->context();
    const QList<QObject *> fields = context ? context->fieldList() : QList<QObject *>();
    const int from = current ? int(fields.indexOf(current)) : -1;
    if (from < 0 || !sendEvents) {
        // Set first: the reply of the queued events names the field entered.
        m_form->setCurrentFocus(field);
        const QList<Fgl::Event> before = m_form->findContextEvents(Fgl::BeforeField, field->objectName());
        if (!before.isEmpty())
            m_form->queueEvents(before);
        return;
    }

    const int to = int(fields.indexOf(field));
    const bool wrap = context && context->getOption(ContextOption::Wrap) != 0;
    QList<Fgl::Event> passed;
    // The steps name the fields passed in order and which event each one raises; a field without a
    // matching event adds nothing.
    for (const FieldWalk::Step &step : FieldWalk::jump(from, to, int(fields.size()), wrap)) {
        if (QWidget *widget = asWidget(fields.at(step.field)))
            passed.append(m_form->findContextEvents(step.kind, widget->objectName()));
    }
    m_form->setCurrentFocus(field);
    // With events queued the widget focus is not set here; without them the field is entered at
    // once and a click that was held back is carried out.
    if (!passed.isEmpty()) {
        queueJoined(passed);
        return;
    }
    setFocusOnWidget(m_form->currentFocus());
    replayPendingClick();
}

// Sends several events as one queue entry: ids 12 and 15 become "12,15". The type is BeforeField
// even when the ids include AFTER FIELD events.
void FieldNavigator::queueJoined(const QList<Fgl::Event> &events)
{
    QStringList ids;
    ids.reserve(events.size());
    for (const Fgl::Event &event : events)
        ids.append(event.id);
    Fgl::Event joined;
    joined.type = Fgl::BeforeField;
    joined.id = ids.join(idSeparator);
    m_form->addToQueue(joined);
}

// Turns the moves of the local replay into the events the program has not seen yet. The path is
// emptied first, so it is used once even when the method returns early.
void FieldNavigator::flushLocalFieldChanges()
{
    const QList<QPointer<QWidget>> path = std::exchange(m_path, {});
    QWidget *current = m_form->currentFocus();
    if (NYX::keyTraceEnabled()) {
        keyTrace(QByteArray("KEYTRACE LOCALFLUSH path=") + QByteArray::number(path.size()) + " last='" +
                 (path.isEmpty() ? QByteArray() : nameOf(path.last())) + "' current='" + nameOf(current) +
                 "' getch=" + (m_form->b_getch_swin ? "1" : "0") + "\n");
    }
    // Fewer than two fields mean no net move. A path that does not end at the current field no
    // longer describes where the cursor is and is dropped.
    if (path.size() < 2 || !m_form->context() || path.last() != current)
        return;
    QList<Fgl::Event> events;
    // The path A, B, C gives AFTER A, BEFORE B, AFTER B, BEFORE C, as far as these are registered.
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        QWidget *left = path.at(i);
        QWidget *entered = path.at(i + 1);
        // A field destroyed since then leaves a gap, and the whole sequence is dropped rather than
        // sent in part.
        if (!left || !entered)
            return;
        events.append(m_form->findContextEvents(Fgl::AfterField, left->objectName()));
        events.append(m_form->findContextEvents(Fgl::BeforeField, entered->objectName()));
    }
    if (events.isEmpty())
        return;
    if (NYX::keyTraceEnabled()) {
        QStringList ids;
        for (const Fgl::Event &event : events)
            ids.append(event.id);
        keyTrace("KEYTRACE LOCALFLUSH send ids=" + ids.join(idSeparator).toUtf8() + "\n");
    }
    queueJoined(events);
}

void FieldNavigator::setFocusOnWidget(QWidget *widget)
{
    if (!widget)
        return;
    auto *lineEdit = qobject_cast<LineEdit *>(widget);
    if (lineEdit && m_form->focusWidget() == lineEdit && lineEdit->isReadOnly())
        return;
    QPointer<QWidget> guard(widget);
    if (!m_form->isInContainer()) {
        takeFocusFromCurrent();
        // Outside a container the focus is set from the event loop, so the field may be gone by
        // then; the guard covers that.
        QTimer::singleShot(0, widget, [guard] {
            if (guard)
                guard->setFocus(Qt::OtherFocusReason);
        });
    } else if (QApplication::focusWidget() != widget) {
        widget->setFocus(Qt::OtherFocusReason);
    }
    if (lineEdit)
        QMetaObject::invokeMethod(lineEdit, "markup", Qt::QueuedConnection);
    // An empty combo box in INPUT opens its list on entry, unless it is already the pending focus.
    if (auto *combo = qobject_cast<ComboBox *>(widget); combo && m_form->isInInput() &&
                                                        combo->currentText().trimmed().isEmpty() &&
                                                        m_form->pendingFocus() != combo)
        openComboListLater(m_form, combo);
}

// An id that comes back unchanged means the form found no matching event, and nothing is queued.
void FieldNavigator::offerEvent(const Fgl::Event &event, QWidget *widget)
{
    const Fgl::Event resolved = m_form->getFormEvent(event, widget);
    if (resolved.id != event.id)
        m_form->queueEvents({resolved});
}

// Offers the closing events from the inside out: the field or cell, then the row of a table, then
// the input. AFTER FIELD of a plain field is offered before its focus is cleared.
void FieldNavigator::clearCurrentFocus()
{
    const int mode = m_form->currentMode();
    QWidget *current = m_form->currentFocus();
    if ((mode == FglForm::InputState || mode == FglForm::ConstructState) && current) {
        Fgl::Event after;
        after.type = Fgl::AfterField;
        after.attribute = current->objectName();
        offerEvent(after, current);
        current->clearFocus();
    }
    if (isArrayState(mode) && qobject_cast<TableView *>(current)) {
        if (QWidget *editor = commitCellEditor()) {
            Fgl::Event after;
            after.type = Fgl::AfterField;
            after.attribute = editor->objectName();
            offerEvent(after, editor);
        }
        Fgl::Event afterRow;
        afterRow.type = Fgl::AfterRow;
        offerEvent(afterRow, nullptr);
    }
    if (mode != FglForm::InputState && mode != FglForm::InputArrayState) {
        Fgl::Event afterInput;
        afterInput.type = Fgl::AfterInput;
        offerEvent(afterInput, nullptr);
    }
}

// Returns the editor it closed, or null when no cell was being edited. clearCurrentFocus still
// reads its name, so the object must not be deleted before that.
QWidget *FieldNavigator::commitCellEditor()
{
    if (!isArrayState(m_form->currentMode()))
        return nullptr;
    auto *table = qobject_cast<TableView *>(m_form->currentFocus());
    QWidget *editor = table ? table->cellEditor() : nullptr;
    if (!editor)
        return nullptr;
    // The text has to reach the model before the editor is closed, or the typed value would be
    // lost.
    if (auto *lineEdit = qobject_cast<LineEdit *>(editor); lineEdit && table->model())
        table->model()->setData(table->currentIndex(), lineEdit->text(), Qt::EditRole);
    table->closePersistentEditor(table->cellEditorIndex());
    // Clears the table's record of the editor, so a second call finds none and returns null.
    table->setCellEditor(nullptr, QModelIndex());
    return editor;
}

// Carries out a click made on a field before the cursor could enter it. It is forgotten first, so
// it runs at most once, and it lapses when the cursor went to another field.
void FieldNavigator::replayPendingClick()
{
    QPointer<QWidget> clicked = std::exchange(m_pendingClick, nullptr);
    if (!clicked)
        return;
    QWidget *current = m_form->currentFocus();
    if (auto *check = qobject_cast<CheckBox *>(clicked.data())) {
        if (check == current)
            check->click();
        return;
    }
    // Unlike a check box, these fields are clicked on an inner widget, so the parent is what has
    // to be the current field.
    QWidget *parent = clicked->parentWidget();
    if (!parent || parent != current)
        return;
    if (auto *button = qobject_cast<ButtonEdit *>(parent))
        button->buttonClicked();
    else if (auto *date = qobject_cast<DateEdit *>(parent))
        date->buttonClicked();
}

// Turns each enabled folder directly below the form's elements; nested folders stay as they are.
// With 3 pages, page 2 is the last and does not go round to 0.
void FieldNavigator::nextTab()
{
    QWidget *elements = m_form->formElements();
    if (!elements)
        return;
    for (QTabWidget *folder : elements->findChildren<QTabWidget *>(Qt::FindDirectChildrenOnly)) {
        if (folder->isEnabled() && folder->currentIndex() + 1 < folder->count())
            folder->setCurrentIndex(folder->currentIndex() + 1);
    }
}

void FieldNavigator::prevTab()
{
    QWidget *elements = m_form->formElements();
    if (!elements)
        return;
    for (QTabWidget *folder : elements->findChildren<QTabWidget *>(Qt::FindDirectChildrenOnly)) {
        if (folder->isEnabled() && folder->currentIndex() > 0)
            folder->setCurrentIndex(folder->currentIndex() - 1);
    }
}
