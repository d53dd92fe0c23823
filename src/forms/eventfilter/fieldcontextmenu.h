#pragma once

class FglForm;
class QMenu;
class QObject;
class QPoint;
class TableView;

// The right-click menus of a form's fields and tables: copy and paste of the field, the "Show/Hide
// Fields" submenu, the hard copies and the help entries; for a table the action panel's commands in
// DISPLAY ARRAY. Each menu is a child of the form, runs modally at the cursor and is deleted after.
namespace FieldContextMenu {

// Shows the menu for a right release on the watched object; false when the object gets none there.
bool showFor(FglForm *form, QObject *watched, const QPoint &globalPos);

// The table block: "&Copy table", "&Copy row", "&Copy cell", "&Copy column" for the cell at the position
// (in the table's viewport), then the hard copies and the help.
void addTableCopyEntries(QMenu *menu, FglForm *form, TableView *table, const QPoint &viewportPos);

} // namespace FieldContextMenu
