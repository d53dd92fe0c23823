/*
 * Grows and shrinks a stack of dialog contexts while one form is handed from level to level. Going
 * deeper moves the form's queued events into the context it works in and shuts the widgets of the
 * level below; ending a level shuts that level's widgets, puts parked events back in the queue and
 * reopens the widgets of the last context left. getContext leaves the form's own context pointer
 * alone, while freeContext changes it.
 */
#include "widgets/context/dialogcontexts.h"

#include "widgets/context/context.h"
#include "widgets/context/dialogform.h"
#include "widgets/context/screenarray.h"
#include "widgets/fields/touchedflag.h"

#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QSignalBlocker>

namespace {

// A table of a context that is left behind: no editor open, marked inactive.
void leaveTable(QObject *field)
{
    ScreenArray *array = screenArray(field);
    if (!array)
        return;
    auto *view = qobject_cast<QTableView *>(field);
    array->setContextInactive(true);
    view->closePersistentEditor(view->currentIndex());
}

} // namespace

DialogContexts::~DialogContexts()
{
    qDeleteAll(m_contexts);
}

Context *DialogContexts::getContext(int index, DialogForm *form)
{
    if (index < 0)
        return nullptr;
    // Index 2 with one context present runs this twice: the first pass takes the queued events, so
    // the second finds none left to park.
    while (index >= m_contexts.size()) {
        if (form) {
            if (Context *current = form->dialogContext())
                current->savedEvents().append(form->takeQueuedEvents());
        }
        auto *context = new Context();
        if (!m_contexts.isEmpty()) {
            if (form)
                form->clearFieldFocus();
            for (QObject *field : m_contexts.last()->fieldList()) {
                auto *widget = qobject_cast<QWidget *>(field);
                if (!widget)
                    continue;
                // Listeners of the widget hear nothing of the shutdown.
                const QSignalBlocker blocker(widget);
                leaveTable(widget);
                widget->setEnabled(false);
            }
        }
        m_contexts.append(context);
    }
    return m_contexts.at(index);
}

void DialogContexts::freeContext(int index, DialogForm *form)
{
    if (index < 0 || index >= m_contexts.size())
        return;
    // Taken out first, so that currentContext() below already answers with the context that
    // remains.
    Context *ended = m_contexts.takeAt(index);
    for (QObject *field : ended->fieldList()) {
        auto *widget = qobject_cast<QWidget *>(field);
        if (!widget)
            continue;
        const QSignalBlocker blocker(widget);
        widget->setEnabled(false);
        widget->clearFocus();
        if (screenArray(widget)) {
            leaveTable(widget);
            auto *view = qobject_cast<QTableView *>(widget);
            if (qobject_cast<QAbstractProxyModel *>(view->model()) && view->selectionModel())
                view->selectionModel()->setCurrentIndex(view->currentIndex(), QItemSelectionModel::Clear);
        }
        TouchedFlag::clear(widget);
    }
    // The form must let go of the pointer before the delete below.
    if (form && form->dialogContext() == ended)
        form->setDialogContext(nullptr);
    delete ended;

    if (!form)
        return;
    Context *current = currentContext();
    if (current && !current->savedEvents().isEmpty()) {
        // Copied because savedEvents() is a reference to the list that the next line empties.
        const QList<Fgl::Event> parked = current->savedEvents();
        current->savedEvents().clear();
        form->queueEvents(parked);
    }
    // Set before setCurrentFocus, which records the widget in the form's current context.
    form->setDialogContext(current);
    form->clearFieldFocus();
    if (!current) {
        form->setCurrentFocus(nullptr);
        return;
    }
    form->setCurrentFocus(qobject_cast<QWidget *>(current->lastFocus()));
    for (QObject *field : current->fieldList()) {
        auto *widget = qobject_cast<QWidget *>(field);
        if (!widget)
            continue;
        widget->setEnabled(true);
        // The table's editor was closed when the inner level started, so it is opened again at the
        // current cell.
        if (screenArray(widget)) {
            auto *view = qobject_cast<QTableView *>(widget);
            view->edit(view->currentIndex());
        }
    }
}
