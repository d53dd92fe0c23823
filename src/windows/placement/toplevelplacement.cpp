#include "windows/placement/toplevelplacement.h"

#include "windows/placement/windowactivation.h"

#include <QApplication>
#include <QWidget>

void TopLevelPlacement::formCreated(QWidget *form, QObject *controller)
{
    Q_UNUSED(form)
    Q_UNUSED(controller)
}

void TopLevelPlacement::formDisplayed(QWidget *form)
{
    Q_UNUSED(form)
}

void TopLevelPlacement::forceClose(QWidget *form)
{
    // Hiding takes the window off the screen without the close event that stands for the user's request.
    if (form)
        form->hide();
}

void TopLevelPlacement::placeForm(QWidget *form, QObject *controller, bool maximised)
{
    Q_UNUSED(controller)
    if (form)
        NYX::showAndActivate(form->window(), maximised);
}

bool TopLevelPlacement::isActivationAllowed(const QWidget *widget) const
{
    const QWidget *active = QApplication::activeWindow();
    if (!active)
        return true;
    return widget && widget->window() == active;
}

void TopLevelPlacement::bringToFront(QWidget *form)
{
    if (form)
        form->window()->raise();
}

void TopLevelPlacement::setTrainingMode(const QString &companyId)
{
    // Without module containers there is no container whose header could show the training logo.
    Q_UNUSED(companyId)
}
