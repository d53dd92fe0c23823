/*
 * Builds a plain-text snapshot of where keyboard input goes and files it as a self-test incident.
 * dumpInputState takes the focus widget from Qt, searches the registered controllers for the form
 * that contains it, asks the program registry which controller is routed to, and then prints a
 * block per controller. Focus owner and routing target are found in two independent ways, so a
 * difference between them shows in the text. selfTestReport adds the recent protocol exchanges,
 * hands the text to the incident reporter and shows a toast.
 */
#include "shell/keyrouting/inputstatereport.h"

#include "core/incident/incidentreporter.h"
#include "forms/fglform.h"
#include "protocol/seams/screenhandlerlist.h"
#include "protocol/trace/protocoltrace.h"
#include "screen/registry/programregistry.h"
#include "screen/screenhandler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

namespace NYX::InputStateReport {

namespace {

const char kSelfTestKind[] = "selftest";
constexpr int kSelfTestToastType = 3;
constexpr int kSelfTestToastMs = 4000;

// Hexadecimal without a 0x prefix; the same form is used for widgets and handlers, so a pointer
// can be searched for across the whole report.
QString address(const void *pointer)
{
    return QString::number(reinterpret_cast<quintptr>(pointer), 16);
}

// The caller supplies the word for false: visible, enabled and armed print "NO" in capitals,
// userActionPending prints a plain "no".
QString yesNo(bool value, const char *no)
{
    return value ? QStringLiteral("yes") : QString::fromLatin1(no);
}

// The name comes from the meta-object, so it is that of the real class, not of the pointer's type.
// The object must not be null.
QString className(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

// The handler must not be null, but it may have no form; the name is then printed as form=''.
QString handlerText(const ScreenHandler *handler)
{
    const FglForm *form = handler->currentForm();
    return QStringLiteral("handler %1 form='%2'").arg(address(handler), form ? form->formName() : QString());
}

} // namespace

QString dumpInputState()
{
    QString text = QStringLiteral("----- input state -----\n");
    QWidget *focus = QApplication::focusWidget();
    if (focus) {
        text += QStringLiteral("focusWidget : %1 name='%2' visible=%3 enabled=%4 ptr=%5\n")
                    .arg(className(focus), focus->objectName(), yesNo(focus->isVisible(), "NO"),
                         yesNo(focus->isEnabled(), "NO"), address(focus));
        if (QWidget *parent = focus->parentWidget())
            text +=
                QStringLiteral("  parent    : %1 name='%2'\n").arg(className(parent), parent->objectName());
        else
            text += QStringLiteral("  parent    : (none) — ORPHANED widget\n");
    } else {
        text += QStringLiteral("focusWidget : (none) — nothing has keyboard focus\n");
    }

    // The first controller whose form is the focus widget itself or one of its ancestors counts as
    // owner.
    const QList<ScreenHandlerList::Entry> entries = ScreenHandlerList::entries();
    ScreenHandler *owner = nullptr;
    for (const ScreenHandlerList::Entry &entry : entries) {
        // The cast gives null for an entry whose controller is gone or is of another class; such
        // an entry can't own the focus.
        auto *handler = qobject_cast<ScreenHandler *>(entry.controller.data());
        FglForm *form = handler ? handler->currentForm() : nullptr;
        if (focus && form && (form == focus || form->isAncestorOf(focus))) {
            owner = handler;
            break;
        }
    }
    text += QStringLiteral("focus owner : %1\n")
                .arg(owner ? handlerText(owner) : QStringLiteral("(none) — focus is not inside any form"));

    ScreenHandler *routed = NYX::ProgramRegistry::focusedScreenHandler();
    // The fallback note appears whenever routing and ownership differ, also when there is no
    // owner: with the focus in a field outside the forms and a routed handler, the line above says
    // "(none)" and this one ends in the note.
    text +=
        QStringLiteral("routes to   : %1\n")
            .arg(routed ? handlerText(routed) +
                              (routed != owner ? QStringLiteral("  (via active-window fallback)") : QString())
                        : QStringLiteral("*** NO ScreenHandler — keystrokes are DROPPED ***"));

    // This counts the entries, including those the loop skips. Three entries with a dead one in
    // the middle print "3" and then the blocks [0] and [2].
    text += QStringLiteral("handlers    : %1\n").arg(entries.count());
    for (int i = 0; i < entries.count(); ++i) {
        auto *handler = qobject_cast<ScreenHandler *>(entries.at(i).controller.data());
        if (!handler)
            continue;
        const FglForm *form = handler->currentForm();
        const QWidget *field = form ? form->currentFieldWidget() : nullptr;
        text += QStringLiteral("  [%1] form='%2' armed(b_getch_swin)=%3 keybuffer=%4 currentField=%5%6\n")
                    .arg(i)
                    .arg(form ? form->formName() : QStringLiteral("(no form)"))
                    .arg(form ? yesNo(form->b_getch_swin, "NO") : QStringLiteral("?"))
                    .arg(handler->typeAhead().buffer().count())
                    .arg(field ? QStringLiteral("%1 '%2'").arg(className(field), field->objectName())
                               : QStringLiteral("(none)"))
                    .arg(handler == routed ? QStringLiteral("   <== focus here") : QString());
        const QString verdict = handler->inputWatchdog().verdict();
        text += QStringLiteral("        watchdog: %1  userActionPending=%2\n")
                    .arg(verdict.isEmpty() ? QStringLiteral("(not evaluated yet)") : verdict)
                    .arg(form ? yesNo(form->userActionPending, "no") : QStringLiteral("?"));
    }
    return text;
}

void selfTestReport()
{
    // The text is complete before the incident is filed and the toast appears, so neither can
    // change the focus it describes.
    QString text =
        QStringLiteral("MANUAL SELF-TEST: immediate error reporting check from the running NYX5 client.\n");
    text += dumpInputState();
    text += QStringLiteral("----- recent protocol exchanges (newest last) -----\n");
    text += ProtocolTrace::dump() + QLatin1Char('\n');
    NYX::reportIncident(QString::fromLatin1(kSelfTestKind), text);
    ScreenHandler::postToast(
        QCoreApplication::translate("InputStateReport", "Test-Bericht an KORVEL gesendet"),
        kSelfTestToastType, kSelfTestToastMs);
}

} // namespace NYX::InputStateReport
