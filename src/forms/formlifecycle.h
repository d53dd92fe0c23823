#pragma once

class FglForm;

// What a form tells the registry of live forms and asks of it before it closes. FormLifecycleManager
// implements it and installs itself when it is made; until then a form may always close. GUI thread.
class FormLifecycle
{
public:
    // Who asks a form to close; the values of FormLifecycleManager::CloseReason.
    enum CloseRequest {
        EscapeRequest = 0,       // Escape in the form
        CloseButtonRequest = 1,  // the window's close button
        CancelActionRequest = 2, // the form's cancel actions
    };

    virtual ~FormLifecycle() = default;

    virtual void formShown(FglForm *form) = 0;
    virtual void formDestroyed(FglForm *form) = 0;
    // True: the window may close now. False: it stays; the request went on to the program or was refused.
    // origin names the caller for the log only.
    virtual bool closeRequested(FglForm *form, CloseRequest request, const char *origin) = 0;
    // True for the master form of a company while module forms of that company are open: it may not be left.
    virtual bool holdsOpenModules(FglForm *form) = 0;

    // The installed registry, or null.
    static FormLifecycle *instance();
    static void install(FormLifecycle *lifecycle);

    // Through the installed registry; without one a form may close and nothing is noted.
    static void notifyShown(FglForm *form);
    static void notifyDestroyed(FglForm *form);
    static bool requestClose(FglForm *form, CloseRequest request, const char *origin);
    static bool keepsOpen(FglForm *form);
};
