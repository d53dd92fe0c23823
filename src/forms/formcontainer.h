#pragma once

#include <QWidget>

class QMdiSubWindow;
class QSize;

// What a form asks of the container that holds it (a master or module container). Container implements
// it under names of its own, so that its plain functions stay plain for the code that runs while a
// container is destroyed. GUI thread.
class FormContainer
{
public:
    virtual ~FormContainer() = default;

    // The container's window.
    virtual QWidget *containerWidget() = 0;
    // The container's module context id.
    virtual QString formContextId() const = 0;
    // A module container: the context id is neither empty nor "master" (case-sensitive).
    virtual bool holdsModuleForms() const = 0;
    // Grows the form's sub-window to the form's new target size.
    virtual void refitSubWindow(QWidget *form, const QSize &target) = 0;
    // True when the sub-window is marked visually maximised and exactly fills the MDI viewport.
    virtual bool isVisuallyMaximized(const QMdiSubWindow *subWindow) const = 0;
    // Shows the customer logo of the container's context in its header; a file that does not load keeps
    // the old one.
    virtual void setCustomerLogo(const QString &path) = 0;
};

// The container behind an object, or null when the object is none.
inline FormContainer *formContainer(QObject *object)
{
    return dynamic_cast<FormContainer *>(object);
}
