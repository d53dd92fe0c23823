#pragma once

#include <QString>

class QObject;

namespace WidgetHelper {

// Copies the selection of a LineEdit or TextEdit to the clipboard; other objects are ignored.
void copy(QObject *object);

// Whether one of the text's "." starts ".png", ".jpg", ".jpeg", ".jepg" or ".gif" (any case).
bool isImageFileName(const QString &text);

// The table name of a Label, LineEdit, TextEdit or ComboBox; else empty.
QString getWidgetTabName(QObject *widget);

} // namespace WidgetHelper
