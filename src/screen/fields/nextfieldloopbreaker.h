#pragma once

#include <QString>
#include <QtGlobal>

// Detects a program that keeps sending the cursor back into the same field: the requestLimit-th request
// for one field within windowMs of the first request of the run breaks the loop.
class NextFieldLoopBreaker
{
public:
    static constexpr qint64 windowMs = 2000;
    static constexpr int requestLimit = 30;

    // What a request for a field should do.
    enum class Verdict { Move, Break };

    // Counts the request; on Break the state is emptied again (after repeats/elapsed were read).
    Verdict admit(const QString &fieldName, qint64 nowMs);

    QString loopField() const { return m_field; }
    int repeats() const { return m_repeats; }
    qint64 elapsedMs(qint64 nowMs) const { return nowMs - m_start; }
    void reset();

private:
    QString m_field;
    qint64 m_start = 0;
    int m_repeats = 0;
};

// The facts of a broken loop, and the incident text made of them. Held type-ahead keys are reported as
// a count only: what the user typed never goes into a report.
struct NextFieldLoopReport
{
    QString when;
    QString version;
    QString company;
    QString database;
    QString formName;
    QString fieldName;
    int state = 0;
    int repeats = 0;
    qint64 elapsedMs = 0;
    int heldKeyCount = 0;
    QString protocolExchanges;

    QString text() const;
    // The line for standard error.
    QString stderrLine() const;
};
