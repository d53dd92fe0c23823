#pragma once

#include <QObject>
#include <QSet>

// Holds back ACCEPT of a form while a CONSTRUCT criterion of an INTEGER or SMALLINT field is no valid
// query: the form connects its accepted() signal to requestAccept() and acceptPassed() to the slot
// that accepts. A field blocks from its invalid check until its next valid check; every block ends
// when a statement starts or ends (reset), so ACCEPT never stays dead beyond the statement. One gate
// per form; GUI thread only.
class AcceptGate : public QObject
{
    Q_OBJECT

public:
    explicit AcceptGate(QObject *parent = nullptr);

    bool isBlocked() const { return !m_blockingFields.isEmpty(); }
    // The field's criterion is no valid query; the block ends at the latest when the field is destroyed.
    void block(const QObject *field);
    // The field's criterion is valid (or empty) again.
    void release(const QObject *field);

public Q_SLOTS:
    // A statement started or ended: no field blocks.
    void reset();
    // Passes the request on as acceptPassed() unless a field blocks.
    void requestAccept();

Q_SIGNALS:
    void acceptPassed();

private:
    QSet<const QObject *> m_blockingFields;
};
