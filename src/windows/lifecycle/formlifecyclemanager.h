#pragma once

#include "forms/formlifecycle.h"
#include "widgets/controllerpointer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Container;
class FglForm;
class QAbstractButton;
class QWidget;
class RingMenu;
class WindowController;

// What the lifecycle registry knows of one live form.
struct FormInfo
{
    ControllerPointer<WindowController> screenHandler; // the program that owns the form
    QPointer<Container> container;         // the container the form was placed in; null in tab mode
    ControllerPointer<WindowController>
        masterHandler;                     // the program of the master form a module form belongs to
    QString companyId;                     // set once, when the form is adopted as a company's master form
    bool isDisplayed = false;
    bool closeInProgress = false; // an INTERRUPT or a cancel-button click went out for a close request
    qint64 shownAt = 0;           // lifecycle clock at the latest show event; 0 = never shown
};

// The one place where closing a 4GL window is decided. A program is always inside one of its interactive
// statements (or busy), so a window is never simply closed when the user asks: the request becomes the
// program's cancel (its exit option of the MENU is clicked) or INTERRUPT, or it is refused. Closing on the
// program's own behalf (forceClose) is the only way a form goes away without asking.
//
// Also the registry of live forms (program, container, company), on which the rule rests that the master
// menu of a company may not be left while module forms of that company are still open.
//
// Process-wide singleton, GUI thread only (no lock).
class FormLifecycleManager : public QObject, public FormLifecycle
{
    Q_OBJECT

public:
    enum CloseReason {
        UserRequestedEscape = 0,     // Escape in a form or released in a module container
        UserRequestedXButton = 1,    // a window's or a tab's close button
        UserRequestedMenuButton = 2, // the form's cancel actions
        ContainerClosing = 3,        // a module container closes all its windows
        ServerCommand = 4,
        SocketDisconnect = 5,
        ApplicationShutdown = 6,
    };
    Q_ENUM(CloseReason)

    enum CloseAction {
        SendInterrupt = 0,
        ClickCancelButton = 1,
        AllowClose = 2,
        DenyClose = 3,
    };
    Q_ENUM(CloseAction)

    // A close by Escape or a cancel action this soon after the form appeared is refused (a key meant for
    // the previous window must not close the new one).
    static constexpr qint64 closeGraceMs = 400;
    static constexpr int blockedToastMs = 3000;

    static FormLifecycleManager *instance();

    // --- Registry, fed by the screen controller, the form and the containers ------------------------

    void notifyFormCreated(FglForm *form, WindowController *handler);
    void notifyFormDisplayed(FglForm *form);
    void notifyFormShown(FglForm *form);
    void notifyFormAddedToContainer(FglForm *form, Container *container);
    void notifyFormDestroyed(FglForm *form);

    // --- Close requests ---------------------------------------------------------------------------

    // A user's request to close the form. True: the window may close now. False: it must stay; the
    // request has been passed on to the program (INTERRUPT, exit option clicked) or refused. origin names
    // the caller for the log only.
    bool requestClose(FglForm *form, CloseReason reason, const char *origin = nullptr);
    CloseAction determineCloseAction(FglForm *form, CloseReason reason);
    bool executeCloseAction(FglForm *form, CloseAction action, CloseReason reason);
    void sendInterruptEvent(FglForm *form);
    // The program closes the window itself: it goes without asking, a successor is activated and
    // formClosed is emitted. The form stays registered until it is destroyed.
    void forceClose(FglForm *form);

    // --- Master menu and companies ------------------------------------------------------------------

    bool isMasterForm(FglForm *form);
    bool isEndeAllowed(FglForm *form);
    bool canCloseCompany(const QString &companyId);
    int formCountForCompany(const QString &companyId) const;
    int formCountInContainer(QWidget *container) const;
    int tabModuleFormCount(const QString &companyId) const;

    // The first option button of the menu whose caption is an exit caption ("&Abbrechen", ...), or null.
    static QAbstractButton *findCancelButton(RingMenu *menu);
    // The form's record, or null when it is not registered.
    FormInfo *formInfo(FglForm *form);

    // FormLifecycle
    void formShown(FglForm *form) override { notifyFormShown(form); }
    void formDestroyed(FglForm *form) override { notifyFormDestroyed(form); }
    bool closeRequested(FglForm *form, CloseRequest request, const char *origin) override
    {
        return requestClose(form, CloseReason(request), origin);
    }
    bool holdsOpenModules(FglForm *form) override { return isMasterForm(form) && !isEndeAllowed(form); }

Q_SIGNALS:
    void formRegistered(FglForm *form);
    void formCountChanged(const QString &companyId, int newCount);
    void formCloseRequested(FglForm *form, FormLifecycleManager::CloseReason reason);
    void formClosed(FglForm *form);

private:
    FormLifecycleManager() = default;

    QHash<FglForm *, FormInfo> m_registry;
    // The registered forms in the order of registration: the walks that pick one form of several (the
    // master form of a company, its first module) go in this order.
    QList<FglForm *> m_registrationOrder;
};
