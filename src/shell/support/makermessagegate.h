#pragma once

#include <QObject>

// The pause after a message to the maker was accepted: for waitMs no further message is sent, from
// any message window.
class MakerMessageGate : public QObject
{
    Q_OBJECT

public:
    static constexpr int waitMs = 5 * 60 * 1000;

    explicit MakerMessageGate(QObject *parent = nullptr);

    bool isWaiting() const { return m_waiting; }
    // Starts the pause (again from its beginning when one runs).
    void startWait();

public Q_SLOTS:
    void removeMessageWaitTimer();

private:
    bool m_waiting = false;
    class QTimer *m_timer = nullptr;
};
