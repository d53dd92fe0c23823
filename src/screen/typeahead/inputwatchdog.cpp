/*
 * Times how long a program's window stays disarmed with input pending, and repairs it at a limit.
 * check() is a small state machine on m_stuckSince: 0 means no wait is being timed, the first
 * stuck tick stores the clock, and later ticks measure from there to the warning and then the
 * repair. A repair leaves its time, form name and duration in the m_followUp fields, which
 * followUp() uses up at the next reply that has events queued.
 */
#include "screen/typeahead/inputwatchdog.h"

#include "core/build/buildversion.h"
#include "core/incident/incidentreporter.h"
#include "forms/fglform.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/trace/protocoltrace.h"
#include "screen/screenhandler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>
#include <QWidget>

#include <cstdio>

namespace {

const char kFreezeKind[] = "inputfreeze";
const char kFollowUpKind[] = "inputfreezefollowup";
// Each width is the length of the longest label in its report, "responseQueue" with 13 and
// "answeredAfterMs" with 15, so the colons line up. A longer label needs a larger width.
constexpr int kReportLabelWidth = 13;
constexpr int kFollowUpLabelWidth = 15;

QString tr(const char *text)
{
    return QCoreApplication::translate("InputWatchdog", text);
}

QString line(const QString &label, const QString &value, int width)
{
    return label.leftJustified(width, QLatin1Char(' ')) + QStringLiteral(": ") + value + QLatin1Char('\n');
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QList<ScreenHandler *> liveHandlers()
{
    QList<ScreenHandler *> handlers;
    for (const ScreenHandlerList::Entry &entry : ScreenHandlerList::entries()) {
        // qobject_cast gives null both for a null controller and for one of another type, so
        // callers get usable pointers without checking.
        if (auto *handler = qobject_cast<ScreenHandler *>(entry.controller.data()))
            handlers.append(handler);
    }
    return handlers;
}

} // namespace

// The handler is neither owned nor checked for null, so it must outlive the watchdog.
InputWatchdog::InputWatchdog(ScreenHandler *handler)
    : m_handler(handler)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_toast(&ScreenHandler::postToast)
{
}

bool InputWatchdog::focusInOtherForm(const FglForm *current)
{
    // The nearest enclosing form decides. With no focus widget, or focus outside any form, the
    // result is false and the timing goes on.
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto *form = qobject_cast<FglForm *>(widget))
            return form != current;
    }
    return false;
}

bool InputWatchdog::runChildAlive(const ScreenHandler *handler)
{
    // Unless this program is itself marked as running another, other handlers do not matter.
    if (!handler->b_runinfo)
        return false;
    for (ScreenHandler *other : liveHandlers()) {
        if (other == handler)
            continue;
        // Either a matching pid or another handler that is in a RUN itself is enough. The test
        // against 0 keeps an unset p_pid_p from matching a handler whose pid() is also 0.
        if ((handler->p_pid_p != 0 && other->pid() == handler->p_pid_p) || other->b_runinfo)
            return true;
    }
    return false;
}

// Stops the timing but leaves m_waitToastShown alone, so a warning already shown is still followed
// by the recovery toast once the keyboard is no longer stuck.
void InputWatchdog::resetStuck(const QString &verdict)
{
    m_stuckSince = 0;
    m_verdict = verdict;
}

void InputWatchdog::check()
{
    FglForm *form = m_handler->currentForm();
    // Without a window there is nothing to recover, so a pending warning is forgotten too and no
    // recovery toast follows.
    if (!form) {
        m_stuckSince = 0;
        m_lastBufferCount = 0;
        m_waitToastShown = false;
        m_verdict = QStringLiteral("no form");
        return;
    }
    // The three checks from here on are legitimate reasons for a disarmed window. Each one
    // restarts the timing, so time spent in a child program or the editor never counts towards the
    // limit.
    if (focusInOtherForm(form)) {
        resetStuck(QStringLiteral("focus is in a DIFFERENT form"));
        return;
    }
    if (runChildAlive(m_handler)) {
        resetStuck(QStringLiteral("a RUN child handler is alive (b_runinfo)"));
        return;
    }
    if (QWidget *editor = m_handler->textEditor(); editor && editor->isVisible()) {
        resetStuck(QStringLiteral("text editor / PDF is open"));
        return;
    }

    TypeAheadBuffer &buffer = m_handler->typeAhead().buffer();
    const int held = buffer.count();
    // Fewer keys than at the last tick means some were taken, which counts as progress: going from
    // 5 held keys to 3 starts the timing afresh. More keys do not, so a user who goes on typing
    // cannot put off the repair.
    if (held < m_lastBufferCount)
        m_stuckSince = 0;
    m_lastBufferCount = held;

    const bool stuck = !form->b_getch_swin && (held > 0 || form->menuCommandSent);
    if (!stuck) {
        m_verdict = form->b_getch_swin
                        ? QStringLiteral("armed - 4GL is waiting for input (normal)")
                        : QStringLiteral("DISARMED but nothing pending - keystrokes never reached "
                                         "ql_keybuffer and no user action was registered");
        // Only a user who was told to wait is told that input works again.
        if (m_waitToastShown) {
            m_toast(tr("Eingabe wiederhergestellt"), successToast, m_timings.recoveredToastMs);
            m_waitToastShown = false;
        }
        // Matters when the window is armed: the action has been answered, and a flag left set
        // would make the next disarm look like pending input, here and in LoadingBar::check().
        form->menuCommandSent = false;
        m_stuckSince = 0;
        return;
    }

    const qint64 now = m_clock();
    // The first stuck tick only sets the start, so no warning or repair can come before a second
    // tick.
    if (m_stuckSince == 0) {
        m_stuckSince = now;
        return;
    }
    // With the default timings and a tick every 2000 ms, keys held from the start bring the
    // warning at 4000 ms, the first tick past 3000, and the repair at 10000 ms.
    const qint64 elapsed = now - m_stuckSince;
    if (held > 0 && elapsed >= m_timings.warningMs && !m_waitToastShown) {
        m_toast(tr("Bitte warten Sie mit der weiteren Eingabe"), warningToast, m_timings.warningToastMs);
        m_waitToastShown = true;
    }
    // The limit is chosen anew at each tick while the start stays. If an action has been pending
    // for 12000 ms and a key is then typed, the limit drops from 60000 to 10000, and warning and
    // repair come in the same tick.
    const qint64 limit = held > 0 ? m_timings.keysLimitMs : m_timings.actionLimitMs;
    if (elapsed < limit)
        return;

    // Reported before the repair, because the report reads the live state: after re-arming, its
    // handlers line would show this window as armed.
    NYX::reportIncident(QString::fromLatin1(kFreezeKind), freezeReport(m_handler, form, elapsed, held));
    std::fprintf(stderr, "[INPUT-WATCHDOG] recovered wedged keyboard (stuck %lld ms, %d keys held)\n",
                 static_cast<long long>(elapsed), held);
    std::fflush(stderr);

    // The held keys go before the window is armed, so none of them can be replayed into it
    // afterwards.
    buffer.clear();
    form->b_getch_swin = true;
    m_handler->typeAhead().setInProgress(false);
    m_followUpSince = now;
    // The name is kept rather than a pointer, so the follow-up does not depend on this form still
    // existing.
    m_followUpForm = form->formName();
    m_followUpStuck = elapsed;
    m_toast(tr("Eingabe wiederhergestellt"), successToast, m_timings.recoveredToastMs);
    m_waitToastShown = false;
    m_stuckSince = 0;
    m_lastBufferCount = 0;
}

void InputWatchdog::followUp(FglForm *form)
{
    // A reply without queued events leaves the follow-up open for a later one.
    if (!form || m_followUpSince == 0 || form->eventQueue.isEmpty())
        return;
    const qint64 answeredAfter = m_clock() - m_followUpSince;
    // Cleared before the window test, so one repair gives at most one follow-up and a late answer
    // closes it silently.
    m_followUpSince = 0;
    if (answeredAfter > m_timings.followUpWindowMs)
        return;
    NYX::reportIncident(
        QString::fromLatin1(kFollowUpKind),
        followUpReport(m_followUpForm, m_followUpStuck, answeredAfter, m_timings.slowAnswerMs));
}

// A null form is allowed and gives an empty name, state 0 and no field.
QString InputWatchdog::freezeReport(const ScreenHandler *handler, const FglForm *form, qint64 elapsedMs,
                                    int heldKeys)
{
    const int w = kReportLabelWidth;
    QString text = QStringLiteral("NYX5 INPUT WATCHDOG INCIDENT\n");
    text += line(QStringLiteral("when"), QDateTime::currentDateTime().toString(Qt::ISODate), w);
    text += line(QStringLiteral("nyx_version"), QString::fromLatin1(NYX::clientVersion), w);
    text += line(QStringLiteral("platform"), QSysInfo::productType(), w); // "windows" on Windows
    const QString company = handler->firma().isEmpty() ? handler->companyId() : handler->firma();
    text += line(QStringLiteral("firma/db"), company + QLatin1Char('/') + handler->database(), w);
    text += line(QStringLiteral("form"), form ? form->formName() : QString(), w);
    text += line(QStringLiteral("state"), QString::number(form ? form->currentMode() : 0), w);
    const QWidget *field = form ? form->currentFieldWidget() : nullptr;
    text += line(QStringLiteral("currentField"),
                 field ? QStringLiteral("%1 '%2'").arg(QString::fromLatin1(field->metaObject()->className()),
                                                       field->objectName())
                       : QStringLiteral("none"),
                 w);
    // The value is fixed text, so this report is only right for a window that is still disarmed.
    text += line(QStringLiteral("b_getch_swin"), QStringLiteral("false (stuck %1 ms)").arg(elapsedMs), w);
    text += line(QStringLiteral("lastDisarm"), handler->lastDisarm(), w);
    text +=
        line(QStringLiteral("pid/p_pid"), QStringLiteral("%1/%2").arg(handler->id()).arg(handler->pid()), w);
    text += line(QStringLiteral("run state"),
                 QStringLiteral("b_runinfo=%1 i_mode=%2 p_pid_p=%3 prog='%4' run='%5'")
                     .arg(flag(handler->b_runinfo))
                     .arg(handler->i_mode)
                     .arg(handler->p_pid_p)
                     .arg(handler->programm_name, handler->programm_name_run),
                 w);
    QString handlers;
    // Unlike runChildAlive(), this does not skip the reporting handler.
    for (const ScreenHandler *other : liveHandlers()) {
        const FglForm *otherForm = other->currentForm();
        handlers += QStringLiteral("[pid=%1 ppid=%2 prog=%3 armed=%4 run=%5/%6 form=%7] ")
                        .arg(other->id())
                        .arg(other->pid())
                        .arg(other->programm_name)
                        .arg(flag(otherForm && otherForm->b_getch_swin))
                        .arg(flag(other->b_runinfo))
                        .arg(other->i_mode)
                        .arg(otherForm ? otherForm->formName() : QStringLiteral("none"));
    }
    text += line(QStringLiteral("handlers"), handlers, w);
    text += line(QStringLiteral("responseQueue"), QString::number(form ? form->eventQueue.count() : 0), w);
    // Only the number: the keys themselves may be a password or other private input.
    text += line(QStringLiteral("keybuffer"), QStringLiteral("%1 keys held").arg(heldKeys), w);
    text += line(QStringLiteral("action"),
                 QStringLiteral("auto-recovered (cleared buffer + re-armed b_getch_swin)"), w);
    text += QStringLiteral("----- recent protocol exchanges (newest last) -----\n");
    text += ProtocolTrace::dump() + QLatin1Char('\n');
    return text;
}

QString InputWatchdog::followUpReport(const QString &formName, qint64 origStuckMs, qint64 answeredAfterMs,
                                      qint64 slowAnswerMs)
{
    const int w = kFollowUpLabelWidth;
    QString text = QStringLiteral("NYX5 INPUT WATCHDOG FOLLOW-UP\n");
    text += line(QStringLiteral("form"), formName, w);
    text += line(QStringLiteral("orig_stuck_ms"), QString::number(origStuckMs), w);
    text += line(QStringLiteral("answeredAfterMs"), QString::number(answeredAfterMs), w);
    // With the default of 15000 ms, an answer after 14999 ms is called slow and one after exactly
    // 15000 ms is not.
    text +=
        line(QStringLiteral("verdict"),
             answeredAfterMs < slowAnswerMs
                 ? QStringLiteral("4GL answered shortly after recovery -> SLOW OP (server latency), not a "
                                  "client hang")
                 : QStringLiteral("no prompt 4GL answer -> a fresh user action or a true hang"),
             w);
    return text;
}
