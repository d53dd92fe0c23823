#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QObject;

// The rows of one ROWS element on their way to the screen controller. Collected on the protocol worker
// and handed to the controller's thread in one queued call; there every row becomes the very slot calls
// it would have made alone, in the same order: setArrayBuffer (by record name when one is set), then
// setArrayColors for a coloured row. The controller may offer the slots beginArrayRows() and
// endArrayRows(), which are called around the rows so that its tables announce one change for the whole
// batch instead of one per cell.
class ArrayRowBatch
{
public:
    struct Row
    {
        int row = 0;
        QStringList values;
        QStringList cellBackgrounds;
        QStringList cellForegrounds;
        QString rowBackground;
        QString rowForeground;
        bool coloured = false;
    };

    explicit ArrayRowBatch(const QString &recordName);

    void append(Row &&row) { m_rows.append(std::move(row)); }
    // Shares the rows (implicitly shared) when the batch is still empty.
    void append(const QList<Row> &rows)
    {
        if (m_rows.isEmpty()) {
            m_rows = rows;
        } else {
            m_rows.append(rows);
        }
    }
    qsizetype size() const { return m_rows.size(); }

    // Posts the collected rows (moved, not copied) as one queued call on the target; afterwards the batch
    // is empty. Nothing happens without a target or without rows.
    void post(QObject *target);

private:
    QString m_recordName;
    QList<Row> m_rows;
};
