/*
 * Counts consecutive requests for one field within a time window that begins with the first of
 * them, and formats the facts of a broken run. The clock value comes from the caller, so the
 * counting depends on nothing but its arguments and the stored run.
 */
#include "screen/fields/nextfieldloopbreaker.h"

using namespace Qt::StringLiterals;

NextFieldLoopBreaker::Verdict NextFieldLoopBreaker::admit(const QString &fieldName, qint64 nowMs)
{
    // The window does not slide. After a first request at 1000 ms, requests up to 3000 ms count,
    // and the 30th of them breaks; one at 3001 ms starts a new run with count 1. The test for
    // m_repeats keeps an empty name from matching the cleared state.
    if (fieldName == m_field && m_repeats > 0 && nowMs - m_start <= windowMs) {
        ++m_repeats;
        // The run is kept on Break so that the caller can still read it. Until reset() is called,
        // further requests in the window break too.
        return m_repeats >= requestLimit ? Verdict::Break : Verdict::Move;
    }
    m_field = fieldName;
    m_start = nowMs;
    m_repeats = 1;
    return Verdict::Move;
}

void NextFieldLoopBreaker::reset()
{
    m_field.clear();
    m_start = 0;
    m_repeats = 0;
}

QString NextFieldLoopReport::text() const
{
    QString report = u"NYX5 NEXTFIELD LOOP BROKEN\n"_s;
    report += u"when         : "_s + when + u'\n';
    report += u"nyx_version  : "_s + version + u'\n';
    report += u"firma/db     : "_s + company + u'/' + database + u'\n';
    report += u"form         : "_s + formName + u'\n';
    report += u"field        : "_s + fieldName + u'\n';
    report += u"state        : "_s + QString::number(state) + u'\n';
    report += u"repeats      : %1 in %2 ms\n"_s.arg(repeats).arg(elapsedMs);
    report += u"held keys    : "_s + QString::number(heldKeyCount) + u'\n';
    report += u"action       : stopped feeding loop; re-armed input; cursor left in field\n"_s;
    report += u"----- recent protocol exchanges (newest last) -----\n"_s;
    report += protocolExchanges + u'\n';
    return report;
}

QString NextFieldLoopReport::stderrLine() const
{
    return u"[NEXTFIELD-LOOP] broke self-redirect on '%1' (%2 repeats in %3 ms)\n"_s.arg(fieldName)
        .arg(repeats)
        .arg(elapsedMs);
}
