#include "shell/fatal/fatalerrordialog.h"

#include "core/startup/fatalerror.h"
#include "widgets/dialogs/guardedmodal.h"

#include <QApplication>
#include <QMessageBox>

namespace NYX {

namespace {

void showCriticalBox(const QString &title, const QString &text, QObject *parent)
{
    // A bare core application (the verify mode) has no widgets to show.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The parent may be a program's window, which the program's end deletes while the box is open.
    GuardedModal<QMessageBox> box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                                  qobject_cast<QWidget *>(parent));
    box.exec();
}

} // namespace

void installFatalErrorDialog()
{
    setFatalDialogPresenter(showCriticalBox);
}

} // namespace NYX
