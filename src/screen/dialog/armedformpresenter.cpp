/*
 * Shows a form's menu dialog or pulldown, finds the table of an array statement and sets the focus
 * when the program waits for input. The functions keep no state; what they decide comes from the
 * form, its table and the screen handler. A dialog or pulldown is placed only while hidden, so a
 * repeated call does not move one that is already on the screen. focusForStatement() and
 * cursorInClosedColumn() take a table such as statementTable() returns, and both accept null for
 * "no array table".
 */
#include "screen/dialog/armedformpresenter.h"

#include "forms/fglform.h"
#include "screen/dialog/arraybeforeevents.h"
#include "screen/screenhandler.h"
#include "screen/util/windowcentring.h"
#include "widgets/context/context.h"
#include "widgets/dialog/dialog.h"
#include "widgets/dialog/dialogkeyblocker.h"
#include "widgets/menu/ringmenu.h"
#include "widgets/menu/ringmenupulldown.h"
#include "widgets/table/tableview.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace {

// Keys typed while no window of the client was active must not choose a button at once.
constexpr int dialogKeyBlockMs = 1000;
// The pulldown's distance from the ring menu, and its place on a form without ring menu.
constexpr int pulldownGap = 5;
constexpr int pulldownFromRightEdge = 200;
constexpr int pulldownTop = 60;

void placeDialog(Dialog *dialog, FglForm *form, const ScreenHandler &handler)
{
    if (!QApplication::activeWindow())
        installDialogKeyBlocker(dialog, dialogKeyBlockMs);
    // A dialog that is a window of its own is placed in screen coordinates; an embedded one,
    // further down, in the coordinates of the form.
    if (dialog->isWindow()) {
        dialog->adjustSize();
        if (QWidget *over = handler.findVisibleFamilyWindow()) {
            NYX::centreOverParent(dialog, over);
        } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
            dialog->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog->sizeHint(),
                                                    screen->geometry()));
        }
        return;
    }
    const QSize hint = dialog->sizeHint();
    dialog->resize(hint);
    // A dialog taller than the form starts at the form's top edge instead of above it: a height of
    // 300 and a hint of 400 give -50, which becomes 0.
    dialog->move((form->width() - hint.width()) / 2, qMax(0, (form->height() - hint.height()) / 2));
}

} // namespace

namespace ArmedFormPresenter {

void presentDialog(FglForm *form, const ScreenHandler &handler)
{
    Dialog *dialog = form ? form->dialog() : nullptr;
    if (!dialog)
        return;
    if (!dialog->isVisible())
        placeDialog(dialog, form, handler);
    dialog->show();
    if (handler.isActivationAllowedFor(form, dialog))
        dialog->activateWindow();
    dialog->raise();
    dialog->selectButton(QString());
}

bool presentPulldown(FglForm *form)
{
    RingMenuPulldown *pulldown = form ? form->pulldown() : nullptr;
    if (!pulldown)
        return false;
    // placeBesideAnchor() places the pulldown and reports whether it could; only its false leads
    // to the fallback positions. It is not called at all while the pulldown is visible.
    if (!pulldown->isVisible() && !pulldown->placeBesideAnchor()) {
        if (RingMenu *menu = form->currentRingMenu()) {
            const QPoint corner = menu->mapToGlobal(QPoint(0, 0));
            // Positions here are global. With the menu's left edge at 500 and a hint 150 wide, the
            // pulldown starts at 345 and ends 5 pixels before the menu.
            pulldown->placeAt(corner - QPoint(pulldown->sizeHint().width() + pulldownGap, 0));
        } else {
            // On a form 1000 wide this is the point 800, 60 of the form, translated to the screen.
            pulldown->placeAt(form->mapToGlobal(QPoint(form->width() - pulldownFromRightEdge, pulldownTop)));
        }
    }
    pulldown->show();
    pulldown->selectButton();
    return true;
}

TableView *statementTable(FglForm *form)
{
    if (!form || !form->isInArray())
        return nullptr;
    if (auto *table = qobject_cast<TableView *>(form->currentFieldWidget()))
        return table;
    if (Context *context = form->context()) {
        for (QObject *field : context->fieldList()) {
            if (auto *table = qobject_cast<TableView *>(field))
                return table;
        }
    }
    return nullptr;
}

void focusForStatement(FglForm *form, TableView *table)
{
    if (table && form->isInInputArray()) {
        QWidget *editor = table->cellEditor();
        // The window remembers its focus widget even while another window is active, so this
        // comparison also works when the client is in the background.
        if (editor && editor->window()->focusWidget() != editor) {
            QWidget *focus = editor->window()->focusWidget();
            // A field elsewhere keeps the user's focus; the table itself hands it to its editor.
            const bool elsewhere = focus && !focus->isAncestorOf(editor);
            if (!elsewhere && editor->isVisible())
                editor->setFocus(Qt::OtherFocusReason);
        }
        // Reached with or without an editor, so painting of the table is on again after each call
        // in INPUT ARRAY.
        table->setUpdatesEnabled(true);
        return;
    }
    if (table && form->isInDisplayArray()) {
        if (table->rowChangedMark() && table->currentIndex().isValid()) {
            const QList<Fgl::Event> events = rowChangeEvents(form, table);
            // The mark is cleared only when there is something to queue. Without registered events
            // it stays set and the next call looks again.
            if (!events.isEmpty()) {
                table->clearRowChangedMark();
                table->setDeferredRowChange(false);
                form->queueEvents(events);
            }
        }
        table->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget *field = form->currentFieldWidget())
        form->setFocusOnWidget(field, Qt::OtherFocusReason);
    // A click made while the program was busy lands now.
    form->replayPendingClick();
}

bool cursorInClosedColumn(FglForm *form, TableView *table)
{
    if (!table || !form->isInInputArray())
        return false;
    const int column = table->currentIndex().column();
    // Without a current cell the column is -1, and there is no column to move away from.
    return column >= 0 && (table->isReadOnlyColumn(column) || table->isColumnHidden(column));
}

} // namespace ArmedFormPresenter
