#pragma once

#include <QDomElement>

class FormField;
class QObject;
class QWidget;

// Builds the field descriptor and the field widget of one FormField element of a form layout. The
// element's first child element names the widget kind ("Edit", "ButtonEdit", "DateEdit", "TextEdit",
// "Label", "RipLabel", "BlankLine", "Image", "Button", "Browser", "ComboBox", "CheckBox",
// "ProgressBar") and carries its attributes. Missing attributes read as empty texts and zeros; nothing
// here fails. GUI thread.
namespace WidgetHelper {

// The descriptor, owned by the parent.
FormField *createFormField(const QDomElement &formField, QObject *parent);

// The widget of the element's kind, owned by the parent (by the caller without one); a plain QWidget
// for an unknown kind. Text-field widths follow the measured character width and the per-PC field size
// factor; a form parent's column settings may hide the field.
QWidget *createFormWidget(const QDomElement &formField, QWidget *parent);

QWidget *createLabel(const QDomElement &formField, QWidget *parent);
QWidget *createEdit(const QDomElement &formField, QWidget *parent);
QWidget *createButtonEdit(const QDomElement &formField, QWidget *parent);
QWidget *createDateEdit(const QDomElement &formField, QWidget *parent);
QWidget *createTextEdit(const QDomElement &formField, QWidget *parent);
QWidget *createImage(const QDomElement &formField, QWidget *parent);
QWidget *createButton(const QDomElement &formField, QWidget *parent);
QWidget *createWebView(const QDomElement &formField, QWidget *parent);
QWidget *createComboBox(const QDomElement &formField, QWidget *parent);
QWidget *createCheckBox(const QDomElement &formField, QWidget *parent);
QWidget *createProgressBar(const QDomElement &formField, QWidget *parent);

} // namespace WidgetHelper
