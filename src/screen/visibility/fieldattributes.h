#pragma once

#include <QString>

class ScreenHandler;

// The named attributes a program sets on a field, a menu or its window ("ui.form.setattributes"): logo,
// window icon, picture, hidden, noshow, noentry, HIDEOPTION, dashboard, defaultimage and setcolor. The
// first rule that fits the attribute and the field applies. GUI thread.
namespace NYX::FieldAttributes {

void apply(ScreenHandler *handler, const QString &fieldName, const QString &attribute, const QString &value);

} // namespace NYX::FieldAttributes
