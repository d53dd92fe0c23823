#include "shell/fatal/fatalerrordialog.h"

#include "core/startup/fatalerror.h"

#include <QApplication>
#include <QMessageBox>

namespace NYX {

namespace {

void showCriticalBox(const QString &title, const QString &text, QObject *parent)
{
    // A bare core application (the verify mode) has no widgets to show.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QMessageBox::critical(qobject_cast<QWidget *>(parent), title, text, QMessageBox::Ok);
}

} // namespace

void installFatalErrorDialog()
{
    setFatalDialogPresenter(showCriticalBox);
}

} // namespace NYX
