/*
 * Picks and runs the right-click menu for a field or table. showFor works out from the watched
 * object and its parent what was clicked, and fieldMenu or tableMenu then fills a new menu and
 * passes it to exec, which blocks until it closes. Other code can run meanwhile and delete the
 * form, field or table, so entries are tied to their target or test a guarded pointer before they
 * act.
 */
#include "forms/eventfilter/fieldcontextmenu.h"

#include "forms/eventfilter/formcontextmenus.h"
#include "forms/fglform.h"
#include "widgets/dialog/hardcopyactions.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"
#include "widgets/table/tableview.h"

#include <QMenu>
#include <QPointer>

namespace {

bool inDialog(const FglForm *form)
{
    return form->isInInput() || form->isInConstruct() || form->isInArray();
}

void runHardCopy(FglForm *form, const std::function<void(QWidget *)> &action)
{
    // An action that was never set is an empty std::function, and calling that would throw.
    if (action)
        action(form);
}

void addHardCopyAndHelp(QMenu *menu, FglForm *form, QWidget *field)
{
    // The entries test this when chosen, as the form may be gone by then. The hard copy action is
    // also looked up only at that moment, not when the menu is built.
    QPointer<FglForm> guard(form);
    menu->addAction(QObject::tr("&Save Hard Copy"), menu, [guard] {
        if (guard)
            runHardCopy(guard, hardCopyActions().save);
    });
    menu->addAction(QObject::tr("&Print Hard Copy"), menu, [guard] {
        if (guard)
            runHardCopy(guard, hardCopyActions().print);
    });
    menu->addAction(QObject::tr("Copy Hard Copy to Clip&board"), menu, [guard] {
        if (guard)
            runHardCopy(guard, hardCopyActions().copy);
    });
    FormContextMenus::addHelpEntries(menu, form, field);
}

// The settings submenu, deleted when the menu closes.
void addFieldSettings(QMenu *menu, FglForm *form)
{
    if (QMenu *settings = FormContextMenus::fieldSettingsMenu(form)) {
        // addMenu() does not take ownership, so the submenu is made a child of the menu and goes
        // with it. The window flags are passed along because setParent() without them would reset
        // them and the submenu would lose its popup nature.
        settings->setParent(menu, settings->windowFlags());
        menu->addMenu(settings);
        menu->addSeparator();
    }
}

void exec(QMenu *menu, const QPoint &globalPos)
{
    // The menu is a child of the form, so it is already deleted if the form went away during
    // exec(). Otherwise deletion waits for the event loop.
    QPointer<QMenu> guard(menu);
    menu->exec(globalPos);
    if (guard)
        guard->deleteLater();
}

// Copy (and Paste while the field takes input), the settings, the hard copies and the help.
template<typename Field>
void fieldMenu(FglForm *form, Field *field, const QString &copyText, bool withPaste, const QPoint &globalPos)
{
    auto *menu = new QMenu(form);
    // The field is the receiver, so the connection ends with it and the captured pointer is not
    // used after its destruction.
    menu->addAction(copyText, field, [field] { field->copyText(); });
    // A disabled field inside a dialog can still be copied from but gets no Paste.
    if (withPaste && field->isEnabled())
        menu->addAction(QObject::tr("Paste"), field, [field] { field->paste(); });
    menu->addSeparator();
    addFieldSettings(menu, form);
    addHardCopyAndHelp(menu, form, field);
    exec(menu, globalPos);
}

void tableMenu(FglForm *form, TableView *table, const QPoint &globalPos)
{
    auto *menu = new QMenu(form);
    if (form->isInDisplayArray() && form->currentFocus() == table)
        FormContextMenus::addCommandButtonEntries(menu, form);
    // The click is converted to viewport coordinates because the cell lookup works in those.
    FieldContextMenu::addTableCopyEntries(menu, form, table, table->viewport()->mapFromGlobal(globalPos));
    exec(menu, globalPos);
}

} // namespace

namespace FieldContextMenu {

void addTableCopyEntries(QMenu *menu, FglForm *form, TableView *table, const QPoint &viewportPos)
{
    const QModelIndex index = table->indexAt(viewportPos);
    // Below the last row there is no cell but there may still be a column: a click there under
    // column 2 enables "Copy column" and leaves row and cell disabled. Right of the last column
    // columnAt() gives -1 and only the whole table can be copied.
    const int column = index.isValid() ? index.column() : table->columnAt(viewportPos.x());
    // A persistent index follows its cell when the model inserts or moves rows while the menu is
    // open, and turns invalid when the row is removed.
    const QPersistentModelIndex cell(index);
    QPointer<TableView> guard(table);
    menu->addAction(QObject::tr("&Copy table"), table, [guard] {
        if (guard)
            guard->copyTable();
    });
    QAction *row = menu->addAction(QObject::tr("&Copy row"), table, [guard, cell] {
        if (guard)
            guard->copyRow(cell);
    });
    row->setEnabled(index.isValid());
    QAction *copyCell = menu->addAction(QObject::tr("&Copy cell"), table, [guard, cell] {
        if (guard)
            guard->copyCell(cell);
    });
    copyCell->setEnabled(index.isValid());
    QAction *copyColumn = menu->addAction(QStringLiteral("&Copy column"), table, [guard, column] {
        if (guard)
            guard->copyColumn(column);
    });
    copyColumn->setEnabled(column >= 0);
    menu->addSeparator();
    // Without a field the help block can offer module help only.
    addHardCopyAndHelp(menu, form, nullptr);
}

bool showFor(FglForm *form, QObject *watched, const QPoint &globalPos)
{
    // Mouse events of a scrolling widget arrive at its viewport, so the table or text edit is the
    // parent of the watched object. A text edit is also recognised when it is watched itself.
    auto *tableParent = qobject_cast<TableView *>(watched->parent());
    auto *lineEdit = qobject_cast<LineEdit *>(watched);
    auto *textEdit = qobject_cast<TextEdit *>(watched->parent());
    if (!textEdit)
        textEdit = qobject_cast<TextEdit *>(watched);
    // In a dialog the table is tested first, so a line edit directly inside a table gets the table
    // menu. Outside one the disabled field is tested first and gets its own.
    if (inDialog(form)) {
        if (tableParent) {
            tableMenu(form, tableParent, globalPos);
            return true;
        }
        if (lineEdit) {
            fieldMenu(form, lineEdit, QObject::tr("Copy"), true, globalPos);
            return true;
        }
        if (textEdit) {
            fieldMenu(form, textEdit, QObject::tr("Copy"), true, globalPos);
            return true;
        }
        return false;
    }
    // Outside a dialog a field gets a menu here only while disabled, and then without Paste; an
    // enabled one outside a table ends at the final false.
    if (lineEdit && !lineEdit->isEnabled()) {
        fieldMenu(form, lineEdit, QObject::tr("&Copy"), false, globalPos);
        return true;
    }
    if (textEdit && !textEdit->isEnabled()) {
        fieldMenu(form, textEdit, QObject::tr("Copy"), false, globalPos);
        return true;
    }
    if (tableParent) {
        tableMenu(form, tableParent, globalPos);
        return true;
    }
    return false;
}

} // namespace FieldContextMenu
