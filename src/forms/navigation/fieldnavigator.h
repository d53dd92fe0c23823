#pragma once

#include "widgets/events/fglevent.h"

#include <QList>
#include <QPointer>
#include <QString>

class FglForm;
class QObject;
class QWidget;

// The local cursor moves of a form outside screen arrays: the next and previous field of the running
// dialog (WRAP, constrained field order, noEntry fields skipped), jumps to a named field, and the
// BEFORE/AFTER FIELD blocks they pass, queued as one event whose id joins the ids with ",". During a
// type-ahead replay the moves are only recorded (the local navigation path) and sent together by
// flushLocalFieldChanges. Also the focus operations of the form. Owned by its form; GUI thread.
class FieldNavigator
{
public:
    explicit FieldNavigator(FglForm *form);

    void nextField(bool change);
    void prevField(bool sendEvent);
    // Moves to the first field of the dialog with that object name.
    void setCurrentField(const QString &fieldName, bool sendEvents);
    // The common step of every field move: the blocks passed on the way from the current field.
    void jumpToField(QWidget *field, bool sendEvents);

    // Sends the blocks of the fields passed during a replay; nothing when a passed field is gone.
    void flushLocalFieldChanges();
    // The number of fields on the local navigation path.
    int localMoveCount() const { return int(m_path.size()); }

    // Gives a field the keyboard focus once control returns to the event loop (at once in a container).
    void setFocusOnWidget(QWidget *widget);
    // Leaves the current field: its AFTER FIELD, in arrays the open cell editor's and AFTER ROW, and
    // AFTER INPUT except in INPUT and INPUT ARRAY.
    void clearCurrentFocus();
    // Writes back and closes the open cell editor of the current table; the editor, or null.
    QWidget *commitCellEditor();

    // A check box or field button clicked while the form could not take it; replayed when the cursor
    // has arrived.
    void setPendingClick(QWidget *widget) { m_pendingClick = widget; }
    QWidget *pendingClick() const { return m_pendingClick; }
    void replayPendingClick();

    // Queues the registered event a raised one resolves to; nothing when none is registered.
    void offerEvent(const Fgl::Event &event, QWidget *widget);

    void nextTab();
    void prevTab();

private:
    QList<QObject *> moveList() const;
    void queueJoined(const QList<Fgl::Event> &events);
    // Takes the keyboard focus from the current field; false when that sent the cursor elsewhere (a
    // value check that failed), so that the move in progress must not go on.
    bool takeFocusFromCurrent();

    FglForm *m_form;
    QList<QPointer<QWidget>> m_path;
    QPointer<QWidget> m_pendingClick;
    quint64 m_jumps = 0; // jumps begun, to notice one made while the focus is taken
};
