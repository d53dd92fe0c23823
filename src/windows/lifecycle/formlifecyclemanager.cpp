/*
 * Answers whether a form may close and keeps the table of registered forms that the answer depends
 * on. Notifications add a record, mark it as displayed, shown or placed in a container, and take
 * it out again. A close request enters at requestClose, which settles the early cases;
 * determineCloseAction then picks an action from the reason, the form's age and its dialog state,
 * and executeCloseAction carries it out. The company counts supply the rule that holds a master
 * form open while module forms are registered. forceClose closes a form without consulting that
 * chain itself.
 */
#include "windows/lifecycle/formlifecyclemanager.h"

#include "core/log/functiontrace.h"
#include "forms/actions/guiactions.h"
#include "forms/fglform.h"
#include "forms/formapplication.h"
#include "widgets/dialog/dialog.h"
#include "widgets/events/fglevent.h"
#include "widgets/mdimodequery.h"
#include "widgets/menu/ringmenu.h"
#include "windows/containers/container.h"
#include "windows/lifecycle/lifecycleclock.h"
#include "windows/windowcontroller.h"

#include <QAbstractButton>
#include <QDebug>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

// closeRequested in the header casts a CloseRequest to a CloseReason by number alone. Renumbering
// one of these values in either enum therefore stops the build instead of turning one reason into
// another.
static_assert(int(FormLifecycleManager::UserRequestedEscape) == int(FormLifecycle::EscapeRequest));
static_assert(int(FormLifecycleManager::UserRequestedXButton) == int(FormLifecycle::CloseButtonRequest));
static_assert(int(FormLifecycleManager::UserRequestedMenuButton) == int(FormLifecycle::CancelActionRequest));

namespace {

constexpr const char *traceClass = "FormLifecycleManager";
constexpr int warningToastType = 2;
// closeSuccessor's index when the area's own order decides (-1: the active sub-window stays).
constexpr int areaDecidesIndex = -2;
constexpr const char *defaultCompanyId = "default";

// The result is a temporary, so a caller may use its constData() only within the same full
// expression, as the fprintf calls do. A null form gives an empty name.
QByteArray nameOf(const FglForm *form)
{
    return form ? form->windowName.toUtf8() : QByteArray();
}

int contextDepth(const FglForm *form)
{
    return static_cast<int>(form->contextEvents().size());
}

// A range test: it holds only while FglForm numbers its interactive modes without a gap from
// MenuState to InputArrayState. A mode inserted between the two counts as interactive at once.
bool isInteractiveState(int state)
{
    return state >= FglForm::MenuState && state <= FglForm::InputArrayState;
}

// ContainerClosing is left out, so a container that closes its windows is not stopped by the
// master form rule, though it still goes through determineCloseAction.
bool isUserReason(FormLifecycleManager::CloseReason reason)
{
    return reason == FormLifecycleManager::UserRequestedEscape ||
           reason == FormLifecycleManager::UserRequestedXButton ||
           reason == FormLifecycleManager::UserRequestedMenuButton;
}

// Null-tolerant, so it can be given an info.container whose widget has been deleted. After a true
// result the container can be dereferenced.
bool isModuleContainer(const Container *container)
{
    return container && container->isModuleContainer();
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// The static's initialiser runs once, on the first call, and installs the object before returning
// it, so no caller gets a manager that FormLifecycle does not know. Nothing here deletes the
// object.
FormLifecycleManager *FormLifecycleManager::instance()
{
    static FormLifecycleManager *manager = [] {
        NYX::traceFunction(traceClass, "instance", "singleton created");
        auto *created = new FormLifecycleManager;
        FormLifecycle::install(created);
        return created;
    }();
    return manager;
}

// --- Registry -------------------------------------------------------------------------------------------

void FormLifecycleManager::notifyFormCreated(FglForm *form, WindowController *handler)
{
    if (!form)
        return;
    NYX::traceFunction(
        QString::fromLatin1(traceClass), QStringLiteral("notifyFormCreated"),
        QStringLiteral("form=%1, handler=%2")
            .arg(form->windowName, handler ? QString::number(handler->id()) : QStringLiteral("null")));
    FormInfo info;
    info.screenHandler = handler;
    // Registering a form again replaces its record, so container, company and flags start afresh.
    // Removing it from the order list first keeps that list free of duplicates and moves the form
    // to the end.
    m_registry.insert(form, info);
    m_registrationOrder.removeAll(form);
    m_registrationOrder.append(form);
    // Emitted after both collections are updated, so a receiver can already find the form through
    // formInfo.
    Q_EMIT formRegistered(form);
    qDebug() << "FormLifecycleManager: Registered form" << form->windowName
             << "total forms:" << m_registry.size();
}

void FormLifecycleManager::notifyFormDisplayed(FglForm *form)
{
    if (FormInfo *info = formInfo(form)) {
        info->isDisplayed = true;
        NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("notifyFormDisplayed"),
                           QStringLiteral("form=%1").arg(form->windowName));
    }
}

void FormLifecycleManager::notifyFormShown(FglForm *form)
{
    // A form that is hidden and shown again gets a new time, which starts the grace period in
    // determineCloseAction over.
    if (FormInfo *info = formInfo(form))
        info->shownAt = NYX::lifecycleClockMs();
}

void FormLifecycleManager::notifyFormAddedToContainer(FglForm *form, Container *container)
{
    FormInfo *info = formInfo(form);
    if (!info)
        return;
    // Must precede the walk below: with its container set, the form being placed fails the
    // candidate test and cannot be picked as its own master.
    info->container = container;
    if (isModuleContainer(container)) {
        // The master form of the company: a master candidate (outside every container, program alive) that
        // already belongs to the company wins; else the first one still without a company is adopted.
        FormInfo *master = nullptr;
        FormInfo *unclaimed = nullptr;
        // Both collections are changed together, so each listed form has a record and operator[]
        // inserts nothing here. That keeps info, master and unclaimed valid, as they point into
        // the hash.
        for (FglForm *registered : std::as_const(m_registrationOrder)) {
            FormInfo &candidate = m_registry[registered];
            if (candidate.container || !candidate.screenHandler)
                continue;
            // With A (no company) registered before B (company "10"), a container of "10" picks B
            // and leaves A alone, while a container of "20" finds no match and adopts A.
            if (candidate.companyId == container->companyId()) {
                master = &candidate;
                break;
            }
            if (!unclaimed && candidate.companyId.isEmpty())
                unclaimed = &candidate;
        }
        if (!master && unclaimed) {
            // Storing the company makes the adoption last: the next module of this company finds
            // the same master by the match above.
            unclaimed->companyId = container->companyId();
            master = unclaimed;
        }
        if (master)
            info->masterHandler = master->screenHandler;
    }
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("notifyFormAddedToContainer"),
                       QStringLiteral("form=%1, container=%2, formsInContainer=%3, totalForms=%4")
                           .arg(form->windowName, container ? container->contextId() : QStringLiteral("null"))
                           .arg(formCountInContainer(container))
                           .arg(m_registry.size()));
    // The new container is already in the record, so the emitted count includes this form.
    if (container)
        Q_EMIT formCountChanged(container->companyId(), formCountForCompany(container->companyId()));
}

void FormLifecycleManager::notifyFormDestroyed(FglForm *form)
{
    if (!form)
        return;
    QPointer<Container> container;
    // The container has to be read before the record goes, and the counts below are taken
    // afterwards, so they leave this form out: of two forms in a company, the signal reports 1.
    // The trace still reads windowName, so the form's members must exist during this call.
    if (auto it = m_registry.constFind(form); it != m_registry.constEnd())
        container = it->container;
    m_registry.remove(form);
    m_registrationOrder.removeAll(form);
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("notifyFormDestroyed"),
                       QStringLiteral("form=%1, remainingInContainer=%2, totalRemaining=%3")
                           .arg(form->windowName)
                           .arg(container ? formCountInContainer(container) : 0)
                           .arg(m_registry.size()));
    // No count is announced for a form that was in no container or whose container has been
    // deleted, since the QPointer is null in both cases.
    if (!container)
        return;
    const QString companyId = container->companyId();
    const int count = formCountForCompany(companyId);
    const bool canClose = canCloseCompany(companyId);
    std::fprintf(
        stderr,
        "FormLifecycleManager: formCountChanged (destroyed) companyId=%s count=%d canCloseCompany=%s\n",
        companyId.toUtf8().constData(), count, boolText(canClose));
    Q_EMIT formCountChanged(companyId, count);
}

// The pointer leads into the hash, so an insertion or removal can invalidate it. Fetch it again
// after emitting a signal or calling anything that may register or destroy forms.
FormInfo *FormLifecycleManager::formInfo(FglForm *form)
{
    auto it = m_registry.find(form);
    return it == m_registry.end() ? nullptr : &it.value();
}

// --- Close requests -------------------------------------------------------------------------------------

bool FormLifecycleManager::requestClose(FglForm *form, CloseReason reason, const char *origin)
{
    if (!form)
        return false;
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("requestClose"),
                       QStringLiteral("form=%1, reason=%2").arg(form->windowName).arg(int(reason)));
    FormInfo *info = formInfo(form);
    std::fprintf(
        stderr,
        "%s FormLifecycleManager::requestClose form=%s reason=%d origin=%s registered=%d isDisplayed=%d "
        "closeInProgress=%d state=%d getch=%d contextDepth=%d\n",
        NYX::traceTimestamp(), nameOf(form).constData(), int(reason), origin ? origin : "(null)",
        info ? 1 : 0, info && info->isDisplayed ? 1 : 0, info && info->closeInProgress ? 1 : 0,
        form->currentMode(), form->b_getch_swin ? 1 : 0, contextDepth(form));
    std::fflush(stderr);
    // The signal's receivers may run anything, the form's deletion included.
    const QPointer<FglForm> guard(form);
    Q_EMIT formCloseRequested(form, reason);
    if (!guard)
        return false;
    // Looked up again because a receiver may have changed the registry, which would leave the
    // earlier pointer stale.
    info = formInfo(form);

    // Without a record there is nothing to base a refusal on, so the window may close.
    if (!info) {
        qWarning() << "FormLifecycleManager: requestClose for unregistered form" << form->windowName;
        return true;
    }
    // Keeps repeated requests from sending one cancel after another while the program is busy. A
    // form in an interactive state is taking input again, so the old request counts as finished
    // and the new one is handled from the start.
    if (info->closeInProgress) {
        const int state = form->currentMode();
        if (!isInteractiveState(state)) {
            qDebug() << "FormLifecycleManager: Close already in progress for" << form->windowName;
            return false;
        }
        NYX::traceFunction(
            QString::fromLatin1(traceClass), QStringLiteral("requestClose"),
            QStringLiteral("Resetting closeInProgress - form back in interactive state %1").arg(state));
        info->closeInProgress = false;
    }
    // Tested before the master form rule and the grace period, so neither holds back a form whose
    // flag is set.
    if (form->b_allowClose) {
        qDebug() << "FormLifecycleManager: 4GL approved close for" << form->windowName;
        return true;
    }
    // Applies to the three user reasons only. The refusal sends nothing to the program and leaves
    // closeInProgress unset, so the user can try again as soon as the modules are closed.
    if (isUserReason(reason) && isMasterForm(form) && !isEndeAllowed(form)) {
        NYX::FormApplication::setToastAnchor(form);
        NYX::FormApplication::postToast(tr(closeRefusedText), warningToastType, blockedToastMs);
        std::fprintf(stderr, "requestClose: BLOCKED - master menu closed while modules run (reason=%d)\n",
                     int(reason));
        std::fflush(stderr);
        return false;
    }
    const CloseAction action = determineCloseAction(form, reason);
    std::fflush(stderr);
    return executeCloseAction(form, action, reason);
}

// The order of the tests matters, as the first match decides. Apart from the log it changes
// nothing; the chosen action takes effect in executeCloseAction.
FormLifecycleManager::CloseAction FormLifecycleManager::determineCloseAction(FglForm *form,
                                                                             CloseReason reason)
{
    const int state = form->currentMode();
    RingMenu *menu = form->currentRingMenu();
    std::fprintf(
        stderr,
        "%s FormLifecycleManager::determineCloseAction form=%s reason=%d state=%d input=%d construct=%d "
        "displayArray=%d inputArray=%d menu=%d\n",
        NYX::traceTimestamp(), nameOf(form).constData(), int(reason), state, form->isInInput() ? 1 : 0,
        form->isInConstruct() ? 1 : 0, form->isInDisplayArray() ? 1 : 0, form->isInInputArray() ? 1 : 0,
        form->ringMenus.isEmpty() ? 0 : 1);

    // Comes first so that these reasons are granted whatever the form's age or state, and are not
    // turned into a cancel.
    if (reason == ServerCommand || reason == SocketDisconnect || reason == ApplicationShutdown) {
        std::fputs("  -> AllowClose (server/shutdown)\n", stderr);
        return AllowClose;
    }
    if (reason == UserRequestedEscape || reason == UserRequestedMenuButton) {
        // A key or click meant for the window underneath must not close a window that just appeared.
        const FormInfo *info = formInfo(form);
        // A form shown at 1000 refuses Escape at 1399 (399 ms) and accepts it at 1400 (400 ms). A
        // shownAt of 0 means no show was recorded, so there is no age to measure. The close button
        // is not subject to this delay.
        if (!form->isPlaceholder && info && info->shownAt > 0) {
            const qint64 elapsed = NYX::lifecycleClockMs() - info->shownAt;
            if (elapsed < closeGraceMs) {
                std::fprintf(
                    stderr, "  -> DenyClose (reason=%d %lld ms after the form appeared, grace=%lld ms)\n",
                    int(reason), static_cast<long long>(elapsed), static_cast<long long>(closeGraceMs));
                return DenyClose;
            }
        }
    }
    // Placed before the placeholder and MENU tests, so a cancel action becomes an INTERRUPT even
    // on a placeholder or where the menu has an exit option.
    if (reason == UserRequestedMenuButton) {
        std::fputs("  -> SendInterrupt (menu button)\n", stderr);
        return SendInterrupt;
    }
    if (form->isPlaceholder) {
        std::fputs("  -> AllowClose (dummy)\n", stderr);
        return AllowClose;
    }
    // Escape, the close button and ContainerClosing are the reasons that get this far. In a MENU
    // they prefer the program's own exit option to an INTERRUPT.
    if (state == FglForm::MenuState) {
        if (menu && findCancelButton(menu)) {
            std::fputs("  -> ClickCancelButton (found in menu)\n", stderr);
            return ClickCancelButton;
        }
        std::fputs("  -> SendInterrupt (MENU but no cancel button)\n", stderr);
        return SendInterrupt;
    }
    // This branch and the default return the same action; the test only selects the log line.
    if (isInteractiveState(state)) {
        std::fputs("  -> SendInterrupt (input/construct/array state)\n", stderr);
        return SendInterrupt;
    }
    std::fputs("  -> SendInterrupt (default)\n", stderr);
    return SendInterrupt;
}

// True lets the window close now. Both cancel paths return false, because the window stays until
// the program reacts.
bool FormLifecycleManager::executeCloseAction(FglForm *form, CloseAction action, CloseReason reason)
{
    Q_UNUSED(reason)
    switch (action) {
    case AllowClose:
        return true;
    case DenyClose:
        return false;
    case ClickCancelButton:
        // Searched again because the action carries no button. If none is found now, the case
        // falls through to the INTERRUPT, so the request is not lost.
        if (QAbstractButton *button = findCancelButton(form->currentRingMenu())) {
            NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("executeCloseAction"),
                               QStringLiteral("Clicking cancel button: %1").arg(button->text()));
            // The click comes after the close request has been answered, as if the user had made it; the
            // menu may be gone by then (the program ended the MENU meanwhile).
            const QPointer<QAbstractButton> guard(button);
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    guard->animateClick();
            });
            // Set now rather than when the click runs, so a second request arriving in between
            // already sees it.
            if (FormInfo *info = formInfo(form))
                info->closeInProgress = true;
            return false;
        }
        [[fallthrough]];
    case SendInterrupt:
        sendInterruptEvent(form);
        // Looked up only after the cancel has been sent, since that call may change the registry.
        // The lookup compares the pointer without dereferencing the form.
        if (FormInfo *info = formInfo(form))
            info->closeInProgress = true;
        return false;
    }
    return false;
}

void FormLifecycleManager::sendInterruptEvent(FglForm *form)
{
    if (!form)
        return;
    NYX::traceFunction(
        QString::fromLatin1(traceClass), QStringLiteral("sendInterruptEvent"),
        QStringLiteral("form=%1, b_getch_swin=%2").arg(form->windowName).arg(form->b_getch_swin));
    // In DISPLAY ARRAY the form's cancel offers the registered AFTER INPUT before the INTERRUPT itself;
    // offering it here as well would send it twice.
    form->cancelTriggered();
}

void FormLifecycleManager::forceClose(FglForm *form)
{
    if (!form)
        return;
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("forceClose"),
                       QStringLiteral("form=%1").arg(form->windowName));
    // Closing can delete the form, its sub-window or the area, so all three are held in QPointers
    // and tested again before each later use.
    const QPointer<FglForm> guard(form);
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    QPointer<QMdiArea> area = sub ? sub->mdiArea() : nullptr;
    // Has to be recorded before the close, which may itself move the activation to another window.
    // Without a sub-window there is no area and the value is false.
    const bool wasActive = area && area->currentSubWindow() == sub;

    // Set before close(), so that a request raised by the close finds the program's consent on the
    // form.
    form->b_allowClose = true;
    form->close();
    if (sub)
        sub->hide();
    if (sub && area) {
        // If the form is gone or has no record, its container is unknown and the area's own order
        // picks the next window.
        const FormInfo *info = guard ? formInfo(guard) : nullptr;
        QPointer<Container> container = info ? info->container : nullptr;
        if (container) {
            // Preset so that the area decides if closeSuccessor leaves the index alone. A returned
            // window is activated; no window with index -2 activates the next one; no window with
            // -1 changes nothing.
            int index = areaDecidesIndex;
            QMdiSubWindow *successor = container->closeSuccessor(sub, wasActive, &index);
            if (successor && area)
                area->setActiveSubWindow(successor);
            else if (!successor && index == areaDecidesIndex && area)
                area->activateNextSubWindow();
        } else if (area) {
            area->activateNextSubWindow();
        }
    }
    // Emitted even if close() deleted the form; the pointer then serves only as an identity.
    Q_EMIT formClosed(form);
}

// --- Master menu and companies --------------------------------------------------------------------------

bool FormLifecycleManager::isMasterForm(FglForm *form)
{
    const FormInfo *info = formInfo(form);
    if (!info)
        return false;
    // Inside a container the kind of container settles it, and the program's name is not looked
    // at.
    if (info->container)
        return !info->container->isModuleContainer();
    WindowController *handler = info->screenHandler;
    if (!handler || !handler->programName().contains(QLatin1String("master"), Qt::CaseInsensitive))
        return false;
    // Only the program's first real form counts. For the forms placeholder, A, B the answer is
    // true for A and false for B, so further windows of the master program are not held back.
    for (FglForm *candidate : handler->forms()) {
        if (!candidate->isPlaceholder)
            return candidate == form;
    }
    return false;
}

// Finds the company whose modules would be left behind, then asks canCloseCompany. Where no
// company can be found the answer is yes, except in tab mode, where every module tab counts.
bool FormLifecycleManager::isEndeAllowed(FglForm *form)
{
    std::fprintf(stderr, "isEndeAllowed: form=%s\n", nameOf(form).constData());
    const FormInfo *info = formInfo(form);
    if (!info) {
        std::fputs("isEndeAllowed: form not in registry, allowing\n", stderr);
        return true;
    }
    Container *container = info->container;
    WindowController *handler = info->screenHandler;
    std::fprintf(stderr, "isEndeAllowed: info->container=%p, info->screenHandler=%p\n",
                 static_cast<void *>(container),
                 static_cast<void *>(handler ? handler->controllerObject() : nullptr));
    if (container) {
        std::fprintf(stderr, "isEndeAllowed: has container, contextId=%s\n",
                     container->contextId().toUtf8().constData());
        // Leaving a module does not leave the company, so other open modules are no obstacle.
        if (container->isModuleContainer()) {
            std::fputs("isEndeAllowed: is module form, allowing\n", stderr);
            return true;
        }
    }
    QString companyId = container ? container->companyId() : (handler ? handler->firma() : QString());
    std::fprintf(stderr, "isEndeAllowed: initial companyId=%s\n", companyId.toUtf8().constData());
    if (companyId.isEmpty() && !mdiModeEnabled()) {
        // The empty id makes the count cover all companies: as the master's company is unknown, a
        // single module tab of any company blocks the exit.
        const int moduleForms = tabModuleFormCount(QString());
        std::fprintf(stderr, "isEndeAllowed: tab mode, no companyId, module forms=%d\n", moduleForms);
        return moduleForms == 0;
    }
    if (companyId.isEmpty()) {
        if (handler) {
            std::fprintf(stderr, "isEndeAllowed: looking for modules with masterHandler=%p\n",
                         static_cast<void *>(handler ? handler->controllerObject() : nullptr));
            // With containers on, a master without a company borrows it from the first registered
            // module whose masterHandler, set in notifyFormAddedToContainer, is this program.
            for (FglForm *registered : std::as_const(m_registrationOrder)) {
                const FormInfo &candidate = m_registry[registered];
                std::fprintf(stderr, "isEndeAllowed:   checking form=%s, container=%p, masterHandler=%p\n",
                             nameOf(registered).constData(), static_cast<void *>(candidate.container.data()),
                             static_cast<void *>(candidate.masterHandler.data()));
                if (isModuleContainer(candidate.container) && candidate.masterHandler == handler) {
                    companyId = candidate.container->companyId();
                    std::fprintf(stderr, "isEndeAllowed: found child module, companyId=%s\n",
                                 companyId.toUtf8().constData());
                    break;
                }
            }
        }
        if (companyId.isEmpty()) {
            std::fputs("isEndeAllowed: no child modules found, allowing\n", stderr);
            return true;
        }
    }
    const bool allowed = canCloseCompany(companyId);
    std::fprintf(stderr, "isEndeAllowed: canCloseCompany(%s)=%s\n", companyId.toUtf8().constData(),
                 boolText(allowed));
    return allowed;
}

// Adds two groups that cannot overlap: forms in module containers, and tab forms, which
// tabModuleFormCount accepts only without a container. No module in containers and two matching
// tabs make 2, so the answer is false.
bool FormLifecycleManager::canCloseCompany(const QString &companyId)
{
    int moduleForms = 0;
    for (const FormInfo &info : std::as_const(m_registry)) {
        if (isModuleContainer(info.container) && info.container->companyId() == companyId)
            ++moduleForms;
    }
    if (!mdiModeEnabled())
        moduleForms += tabModuleFormCount(companyId);
    const bool canClose = moduleForms == 0;
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("canCloseCompany"),
                       QStringLiteral("companyId=%1, moduleFormCount=%2, canClose=%3")
                           .arg(companyId)
                           .arg(moduleForms)
                           .arg(QLatin1String(boolText(canClose))));
    return canClose;
}

// Counts forms in containers of every kind, unlike canCloseCompany, which looks at module
// containers. A company can therefore report 1 here and still be free to close.
int FormLifecycleManager::formCountForCompany(const QString &companyId) const
{
    int count = 0;
    for (const FormInfo &info : m_registry) {
        if (info.container && info.container->companyId() == companyId)
            ++count;
    }
    return count;
}

// Compares by pointer identity; records whose container has been deleted hold null and match
// nothing.
int FormLifecycleManager::formCountInContainer(QWidget *container) const
{
    if (!container)
        return 0;
    int count = 0;
    for (const FormInfo &info : m_registry) {
        if (info.container && info.container.data() == container)
            ++count;
    }
    return count;
}

// Counts the tabs that belong to no container and whose living program is not the master menu. An
// empty companyId matches every company.
int FormLifecycleManager::tabModuleFormCount(const QString &companyId) const
{
    int count = 0;
    for (auto it = m_registry.cbegin(); it != m_registry.cend(); ++it) {
        const FormInfo &info = it.value();
        WindowController *handler = info.screenHandler;
        if (info.container || !handler || !it.key()->isTabHosted() || handler->isMasterMenu())
            continue;
        QString handlerCompany = handler->firma();
        // A program without a company is filed under "default": a query for "default" counts it, a
        // query for "20" does not.
        if (handlerCompany.isEmpty())
            handlerCompany = QLatin1String(defaultCompanyId);
        if (companyId.isEmpty() || handlerCompany == companyId)
            ++count;
    }
    return count;
}

QAbstractButton *FormLifecycleManager::findCancelButton(RingMenu *menu)
{
    if (!menu)
        return nullptr;
    const QStringList &captions = exitButtonCaptions();
    for (QPushButton *button : menu->buttons()) {
        // The whole caption must match, case and mnemonic ampersand included, so a caption listed
        // with "&" does not match a button whose text lacks it.
        if (button && captions.contains(button->text(), Qt::CaseSensitive))
            return button;
    }
    return nullptr;
}
