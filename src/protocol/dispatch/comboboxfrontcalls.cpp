/*
 * Forwards combo box frontcalls to slots of the screen controller and translates field names into
 * field ids. List changes are posted without a result, and questions are posted and marked as
 * answered by the controller. The name lookup is different: it waits for the controller's reply,
 * repeats while the form or field is not there yet, and adds the result itself. Waiting and
 * answering threads share a small locked record.
 */
#include "protocol/dispatch/comboboxfrontcalls.h"

#include "protocol/commands/controllercall.h"
#include "protocol/dispatch/frontcallcall.h"
#include "protocol/dispatch/frontcallregistry.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <memory>

using NYX::ControllerCall::post;

namespace {

// fieldIdForName answers this while the program has no current window.
constexpr int noCurrentForm = -2;
// Also stands for a numeric argument the program left out, see numberAt.
constexpr int notFound = -1;

// Shared by the waiting and the answering thread. The mutex guards done and fieldId, and shared
// ownership keeps the record alive for a reply that comes after the waiter has gone.
struct PendingLookup
{
    QMutex mutex;
    QWaitCondition answered;
    bool done = false;
    int fieldId = notFound;
};

// Must run on the controller's thread, since a direct connection calls in the current one. Returns
// false when the invokable cannot be called.
bool askDirect(QObject *controller, const QString &fieldName, int *fieldId)
{
    return QMetaObject::invokeMethod(controller, "fieldIdForName", Qt::DirectConnection,
                                     Q_RETURN_ARG(int, *fieldId), Q_ARG(QString, fieldName));
}

// One lookup on the controller's thread, waited for at most the bound; -1 when it does not answer.
int ask(QObject *controller, const QString &fieldName)
{
    int fieldId = notFound;
    // On the controller's own thread a queued call could not run while this function blocks, so
    // waiting would end in a timeout; the lookup is called directly instead.
    if (controller->thread() == QThread::currentThread())
        return askDirect(controller, fieldName, &fieldId) ? fieldId : notFound;

    auto pending = std::make_shared<PendingLookup>();
    const QPointer<QObject> guard(controller);
    // The controller is also the context of the queued call. If it is destroyed first, the call is
    // dropped and the waiter runs into its deadline.
    QMetaObject::invokeMethod(
        controller,
        [pending, guard, fieldName]() {
            int answer = notFound;
            if (!guard || !askDirect(guard.data(), fieldName, &answer))
                answer = notFound;
            // Locked after the lookup, so the waiter is not kept from its deadline by a slow
            // lookup holding the mutex.
            QMutexLocker locker(&pending->mutex);
            pending->fieldId = answer;
            pending->done = true;
            pending->answered.wakeAll();
        },
        Qt::QueuedConnection);
    // One deadline for the whole wait, so that an early wake-up does not start the time again.
    const QDeadlineTimer deadline(ComboBoxFrontcalls::lookupTimeoutMs);
    QMutexLocker locker(&pending->mutex);
    // A wait condition may wake without a reply, so done is tested each time round; the wait
    // returns false at the deadline and ends the loop.
    while (!pending->done && pending->answered.wait(&pending->mutex, deadline)) {
    }
    // Judged by done and not by the wait's result, so a reply that arrives right at the deadline
    // still counts.
    if (!pending->done) {
        qWarning("ui.combobox.forname: the screen controller did not answer within %d ms",
                 ComboBoxFrontcalls::lookupTimeoutMs);
        return notFound;
    }
    return pending->fieldId;
}

// How a function reads a number the program left out: the item functions start their numbers at -1 (no
// field, no item), the others read only their first parameter, which is 0 when missing.
enum class Missing { Zero, MinusOne };

// With MinusOne, "ui.combobox.getitemname" called with just field 7 asks for position -1 of field
// 7. With Zero the choice is left to intParameter.
int numberAt(const FrontcallCall &call, int position, Missing missing)
{
    if (missing == Missing::MinusOne && position >= call.parameterCount())
        return notFound;
    return call.intParameter(position);
}

// A list change: the field id and the texts that follow it go to the slot as they are.
void postChange(FrontcallCall &call, const char *slot, int textCount, Missing missing)
{
    QObject *controller = call.controller();
    const int fieldId = numberAt(call, 0, missing);
    // The number of arguments posted has to match the slot's signature, hence one call per text
    // count. Any count other than 0 and 1 posts two texts.
    if (textCount == 0)
        post(controller, slot, fieldId);
    else if (textCount == 1)
        post(controller, slot, fieldId, call.parameter(1));
    else
        post(controller, slot, fieldId, call.parameter(1), call.parameter(2));
}

enum class QueryArgument { None, Position, Text };

// A question: the controller sends the answer itself, so the dispatcher sends none.
void postQuery(FrontcallCall &call, const char *slot, QueryArgument argument)
{
    QObject *controller = call.controller();
    // Only the functions with a second parameter count from -1.
    const Missing missing = argument == QueryArgument::None ? Missing::Zero : Missing::MinusOne;
    const int fieldId = numberAt(call, 0, missing);
    switch (argument) {
    case QueryArgument::None:
        post(controller, slot, fieldId);
        break;
    case QueryArgument::Position:
        post(controller, slot, fieldId, numberAt(call, 1, missing));
        break;
    case QueryArgument::Text:
        post(controller, slot, fieldId, call.parameter(1));
        break;
    }
    // Without a controller nobody would send the answer, so the call is left unmarked and stays
    // with the dispatcher.
    if (controller)
        call.answeredByController();
}

} // namespace

// Blocks the calling thread between attempts. It first waits for a window to appear (-2), then for
// the field (-1). Replies of -2, -2, -1 and 12 use two steps of the first loop and one of the
// second, and give 12.
int ComboBoxFrontcalls::fieldIdForName(QObject *controller, const QString &fieldName)
{
    if (!controller)
        return notFound;
    int fieldId = ask(controller, fieldName);
    for (int step = 0; fieldId == noCurrentForm && step < formWaitSteps; ++step) {
        QThread::msleep(stepMs);
        fieldId = ask(controller, fieldName);
    }
    // A lookup that timed out also reads as -1 and is repeated here, so the longest wait includes
    // a lookup timeout per step as well as the sleeps. A reply of -2 at this stage ends the loop.
    for (int step = 0; fieldId == notFound && step < retrySteps; ++step) {
        QThread::msleep(stepMs);
        fieldId = ask(controller, fieldName);
    }
    // Callers see a single failure value: a -2 left after the waiting becomes -1.
    return fieldId < 0 ? notFound : fieldId;
}

void ComboBoxFrontcalls::registerFunctions(FrontcallRegistry &registry)
{
    // The slot names are plain strings resolved at run time, so renaming a controller slot without
    // changing them here is not caught by the compiler.
    registry.add(QStringLiteral("ui.combobox.additem"),
                 [](FrontcallCall &call) { postChange(call, "addComboBoxItem", 2, Missing::MinusOne); });
    registry.add(QStringLiteral("ui.combobox.removeitem"),
                 [](FrontcallCall &call) { postChange(call, "removeComboBoxItem", 1, Missing::MinusOne); });
    // Reads just the field id, so a missing one is not turned into -1 as it is for adding and
    // removing items.
    registry.add(QStringLiteral("ui.combobox.clear"),
                 [](FrontcallCall &call) { postChange(call, "clearComboBox", 0, Missing::Zero); });
    registry.add(QStringLiteral("ui.combobox.getcolumnname"),
                 [](FrontcallCall &call) { postQuery(call, "getColumnNameComboBox", QueryArgument::None); });
    registry.add(QStringLiteral("ui.combobox.getitemcount"),
                 [](FrontcallCall &call) { postQuery(call, "getItemCountComboBox", QueryArgument::None); });
    registry.add(QStringLiteral("ui.combobox.gettablename"),
                 [](FrontcallCall &call) { postQuery(call, "getTableNameComboBox", QueryArgument::None); });
    registry.add(QStringLiteral("ui.combobox.getitemname"), [](FrontcallCall &call) {
        postQuery(call, "getItemNameComboBox", QueryArgument::Position);
    });
    registry.add(QStringLiteral("ui.combobox.getitemtext"), [](FrontcallCall &call) {
        postQuery(call, "getItemTextComboBox", QueryArgument::Position);
    });
    // The text to look for is passed on unchanged, while a missing field id becomes -1.
    registry.add(QStringLiteral("ui.combobox.getindexof"),
                 [](FrontcallCall &call) { postQuery(call, "getIndexOfComboBox", QueryArgument::Text); });
    // Unlike the questions above, this adds the result itself, so it holds up the calling thread
    // until fieldIdForName returns. An unknown field gives the text "-1".
    registry.add(QStringLiteral("ui.combobox.forname"), [](FrontcallCall &call) {
        call.addResult(QString::number(fieldIdForName(call.controller(), call.parameter(0))));
    });
    registry.add(QStringLiteral("ui.combobox.gettag"), [](FrontcallCall &) {});
}
