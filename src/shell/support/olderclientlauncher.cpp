/*
 * Runs the older client as a detached process, so it survives this one's exit, and arranges the
 * quit only after the start succeeded. The order matters: a failed start returns before the timer
 * is set.
 */
#include "shell/support/olderclientlauncher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

QString OlderClientLauncher::programPath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                    QLatin1String(programName));
}

bool OlderClientLauncher::isInstalled()
{
    return QFileInfo(programPath()).isFile();
}

bool OlderClientLauncher::start(QMainWindow *mainWindow, QWidget *parent)
{
    const QString program = programPath();
    qDebug().noquote() << "starting program:" << program;
    QProcess process;
    process.setProgram(program);
    process.setArguments({QString::fromLatin1(startArgument)});
    // Called on the object, not as the static function, so that errorString tells the reason
    // afterwards.
    if (!process.startDetached()) {
        qWarning().noquote() << "the older client could not be started:" << program << process.errorString();
        QMessageBox::warning(
            parent, QCoreApplication::translate("OlderClientLauncher", "Start NYX3"),
            QCoreApplication::translate("OlderClientLauncher", "NYX3 could not be started:\n%1")
                .arg(process.errorString()));
        return false;
    }
    if (mainWindow) {
        // The window is the timer's context: if it is destroyed within the five seconds, the quit
        // is dropped. Without a window this client keeps running.
        QTimer::singleShot(quitDelayMs, Qt::PreciseTimer, mainWindow, [mainWindow] {
            QMetaObject::invokeMethod(mainWindow, "closeAction", Qt::DirectConnection);
        });
    }
    return true;
}
