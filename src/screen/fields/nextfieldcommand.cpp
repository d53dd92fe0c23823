/*
 * Carries out a cursor request in a fixed order: count it for loop detection, report a hidden
 * target, drop queued input, then move through FieldFocus. When the counter says the program is
 * looping, the move is replaced by an incident report and the input is armed again.
 */
#include "screen/fields/nextfieldcommand.h"

#include "core/build/buildversion.h"
#include "core/incident/incidentreporter.h"
#include "forms/fglform.h"
#include "protocol/trace/protocoltrace.h"
#include "screen/fields/fieldfocus.h"
#include "screen/fields/fieldstatus.h"
#include "screen/screenhandler.h"

#include <QDateTime>

#include <cstdio>

NextFieldCommand::NextFieldCommand(ScreenHandler &handler)
    : m_handler(handler)
{
}

void NextFieldCommand::moveTo(const QString &fieldName)
{
    FglForm *form = m_handler.currentForm();
    if (!form)
        return;
    const QString name = fieldName.trimmed();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Each request is counted before anything else happens, including one for a hidden field.
    if (m_loop.admit(name, now) == NextFieldLoopBreaker::Verdict::Break) {
        breakLoop(form, name, now);
        return;
    }
    // The message does not stop the request; the move below is still tried.
    if (FieldFocus::isHiddenField(form, name))
        FieldStatus::showError(form, QStringLiteral("Next Field %1 is required field!").arg(name));
    m_handler.clearEvents();
    form->dropPendingClick();
    if (form->focusWidget() && !form->isInDisplayArray() && !form->isInInputArray())
        m_handler.clearEvents();
    FieldFocus::moveTo(form, name);
}

void NextFieldCommand::breakLoop(FglForm *form, const QString &name, qint64 now)
{
    // The report is filled before the counter is reset. Afterwards repeats() would be 0 and
    // elapsedMs() would measure from time zero.
    NextFieldLoopReport report;
    report.when = QDateTime::currentDateTime().toString(Qt::ISODate);
    report.version = QString::fromLatin1(NYX::clientVersion);
    report.company = m_handler.firma();
    report.database = m_handler.database();
    report.formName = form->formName();
    report.fieldName = name;
    report.state = form->currentMode();
    report.repeats = m_loop.repeats();
    report.elapsedMs = m_loop.elapsedMs(now);
    report.heldKeyCount = m_handler.typeAhead().buffer().count();
    report.protocolExchanges = ProtocolTrace::dump();
    NYX::reportIncident(QStringLiteral("nextfieldloop"), report.text());
    std::fputs(qPrintable(report.stderrLine()), stderr);
    std::fflush(stderr);
    m_loop.reset();
    // The requested move is not made, so the cursor stays where it is.
    form->b_getch_swin = true;
}
