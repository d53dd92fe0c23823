#pragma once

#include <QObject>
#include <QString>

class ScreenControllerInfo;

// What the dialog widgets read of a 4GL form window. FglForm implements it; the field creators test
// whether their parent is a form with formWindowInfo(), and the column settings take the form's groups
// from it.
class FormWindowInfo
{
public:
    virtual ~FormWindowInfo() = default;

    // The form's group in settings.ini ("<context>--<form>" in a module container, else the form name).
    virtual QString settingsKey() const = 0;
    // The form's 4GL window name.
    virtual QString formName() const = 0;
    // Placed as a sub-window of a module container, hosted in a tab of a hosting window.
    virtual bool isInContainer() const = 0;
    virtual bool isTabHosted() const = 0;
    // The program's screen controller; null once it is gone (the form holds it weakly).
    virtual const ScreenControllerInfo *screenController() const = 0;
};

// The form window behind an object, or null when the object is no form.
inline FormWindowInfo *formWindowInfo(QObject *object)
{
    return dynamic_cast<FormWindowInfo *>(object);
}
inline const FormWindowInfo *formWindowInfo(const QObject *object)
{
    return dynamic_cast<const FormWindowInfo *>(object);
}
