#pragma once

#include "widgets/screencontrollerinfo.h"

#include <QList>
#include <QString>

class Context;
class FglForm;
class QLineEdit;
class QObject;
class QWidget;

// What a form asks of the screen controller of its program. ScreenHandler implements it and hands itself
// to each of its forms (FglForm::setScreenHandler). GUI thread.
class FormController : public ScreenControllerInfo
{
public:
    // The controller as an object: the receiver of the form's connections and of calls by name.
    virtual QObject *controllerObject() = 0;

    // The company of the program's company command and the company of its window context.
    virtual QString firma() const = 0;
    virtual QString companyId() const = 0;

    // The program's open prompt and its current window; null when there is none.
    virtual QWidget *prompt() const = 0;
    virtual QWidget *currForm() const = 0;
    // The program's forms, oldest first.
    virtual QList<FglForm *> forms() const = 0;
    // The context of the statement that runs now, or null.
    virtual Context *getCurrentContext() const = 0;

    // The icon and the key of a menu command, by its text or its name.
    virtual QString iconForText(const QString &text) const = 0;
    virtual QString shortcutForCommand(const QString &command) const = 0;
    // The button the next pulldown opens below.
    virtual void setPulldownAnchor(QWidget *button) = 0;

    // Gives the line edit the suggestions of the table named by its "autocomplete" property.
    virtual void enableAutocomplete(QLineEdit *field, const QString &tableName) = 0;
};
