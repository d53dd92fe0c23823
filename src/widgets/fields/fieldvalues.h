#pragma once

#include <QString>

class QObject;

// Values in and out of any field widget. The field widgets have no common base; these functions look at
// the widget's class. The screen controller calls them for its field-buffer commands, the dialog context
// for defaults and the reply builder for the values it sends.

// The value of a field as the server expects it: text fields normalised (numbers), cleaned for the
// server's character set and cut to the byte limit; a combo box its item value; a check box its checked
// or unchecked value (empty when partial). "Widget not found" for anything else.
QString fieldText(QObject *object);

// Shows a value the server sends: text, a picture, an animated GIF or a PDF in a label; the formatted
// value in a text field; the item carrying the value in a combo box; the state of a check box.
void setFieldText(QObject *object, QString fieldValue);

// Puts the widget's default value in. While it does, the widget carries the property
// puttingDefaultProperty, so that the change is not taken for an edit of the user's.
void setDefaultFieldText(QObject *object);
inline constexpr char puttingDefaultProperty[] = "nyxPuttingDefault";
// True while the object's text is the default being put in (see setDefaultFieldText).
bool isPuttingDefault(const QObject *object);

// The length n of a type text holding "CHAR" and "(n)" (CHAR, NCHAR, VARCHAR); 0 otherwise.
int getLengthBySqlType(const QString &sqlType);

// The column name of a Label, LineEdit, TextEdit or ComboBox, or of a table's current column; else
// empty.
QString getWidgetColName(QObject *widget);

// True for the widgets that hold a field value: LineEdit, TextEdit, Label, WebView, ProgressBar.
bool isFieldWidget(QObject *object);

// The maximum length, byte limit and validator a LineEdit or TextEdit takes from its SQL type, width,
// scroll and shift attributes.
void applyFieldTypeRules(QObject *field);
