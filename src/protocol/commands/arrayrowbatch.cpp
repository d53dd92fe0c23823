/*
 * Carries the rows of one screen array from the protocol worker to the controller and replays them
 * there as slot calls by name. post() moves the collected rows into a PostedRows and queues it; on
 * the controller's thread deliver() looks the slots up once and then invokes them directly, row
 * after row, between the optional begin and end slots. Each slot has returned before the next one
 * is called, so the row order is kept.
 */
#include "protocol/commands/arrayrowbatch.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>

namespace {

constexpr char bufferSlot[] = "setArrayBuffer";
constexpr char bufferByNameSignature[] = "setArrayBuffer(int,QString,QStringList)";
constexpr char bufferSignature[] = "setArrayBuffer(int,QStringList)";
constexpr char colorsSlot[] = "setArrayColors";
constexpr char colorsSignature[] = "setArrayColors(int,QString,QStringList,QStringList,QString,QString)";
constexpr char beginSignature[] = "beginArrayRows()";
constexpr char endSignature[] = "endArrayRows()";

// The signature is normalized first because indexOfMethod compares the text exactly. An absent
// slot gives an invalid QMetaMethod, which deliver() tests with isValid() before it invokes
// anything.
QMetaMethod findMethod(const QObject *target, const char *signature)
{
    const QMetaObject *meta = target->metaObject();
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
    return index < 0 ? QMetaMethod() : meta->method(index);
}

void reportMissingSlot(const QObject *target, const char *slotName)
{
    qWarning("ControllerCall: %s has no slot %s for these arguments", target->metaObject()->className(),
             slotName);
}

struct PostedRows
{
    QString recordName;
    QList<ArrayRowBatch::Row> rows;

    void deliver(QObject *target) const
    {
        // The record name selects the overload: with "sr", row 3 becomes setArrayBuffer(3, "sr",
        // values); with an empty name it becomes setArrayBuffer(3, values).
        const bool byName = !recordName.isEmpty();
        const QMetaMethod buffer = findMethod(target, byName ? bufferByNameSignature : bufferSignature);
        const QMetaMethod colors = findMethod(target, colorsSignature);
        const QMetaMethod begin = findMethod(target, beginSignature);
        const QMetaMethod end = findMethod(target, endSignature);
        if (!buffer.isValid()) {
            reportMissingSlot(target, bufferSlot);
        }
        // A slot called from here may delete the controller. The guard then turns null, which ends
        // the loop before the next row and skips the end call.
        const QPointer<QObject> guard(target);
        if (begin.isValid()) {
            begin.invoke(target, Qt::DirectConnection);
        }
        // Limits the warning to one per batch: 500 coloured rows for a controller without the
        // colour slot log a single line.
        bool colorsReported = false;
        for (const ArrayRowBatch::Row &row : rows) {
            if (!guard) {
                return;
            }
            if (buffer.isValid()) {
                if (byName) {
                    buffer.invoke(target, Qt::DirectConnection, Q_ARG(int, row.row),
                                  Q_ARG(QString, recordName), Q_ARG(QStringList, row.values));
                } else {
                    buffer.invoke(target, Qt::DirectConnection, Q_ARG(int, row.row),
                                  Q_ARG(QStringList, row.values));
                }
            }
            if (!row.coloured) {
                continue;
            }
            if (colors.isValid()) {
                colors.invoke(target, Qt::DirectConnection, Q_ARG(int, row.row), Q_ARG(QString, recordName),
                              Q_ARG(QStringList, row.cellBackgrounds),
                              Q_ARG(QStringList, row.cellForegrounds), Q_ARG(QString, row.rowBackground),
                              Q_ARG(QString, row.rowForeground));
            } else if (!colorsReported) {
                colorsReported = true;
                reportMissingSlot(target, colorsSlot);
            }
        }
        if (guard && end.isValid()) {
            end.invoke(target, Qt::DirectConnection);
        }
    }
};

} // namespace

ArrayRowBatch::ArrayRowBatch(const QString &recordName)
    : m_recordName(recordName)
{
}

void ArrayRowBatch::post(QObject *target)
{
    if (!target || m_rows.isEmpty()) {
        return;
    }
    // Shared so that the queued functor stays copyable without copying the rows.
    auto posted = std::make_shared<PostedRows>(PostedRows{m_recordName, std::move(m_rows)});
    // A moved-from list has no content to rely on, so it is emptied explicitly; a second post()
    // without new rows then returns at the check above.
    m_rows = {};
    const QPointer<QObject> guard(target);
    QMetaObject::invokeMethod(
        target,
        [posted, guard]() {
            if (guard) {
                posted->deliver(guard.data());
            }
        },
        Qt::QueuedConnection);
}
