/*
 * Runs Qt's file dialog for the three chooser functions, which differ only in the modes, options
 * and texts they pass to runFileDialog. That function works out the start folder, runs the dialog
 * under a guard and records the choice under its purpose key. Nothing is recorded when the user
 * cancels or the asking widget disappears. An empty string stands for every outcome without a
 * choice.
 */
#include "widgets/dialogs/filedialogs.h"

#include "core/files/dialogfolders.h"
#include "core/files/pickedfiles.h"
#include "widgets/dialogs/guardedmodal.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace NYX {

QString runFileDialog(QWidget *parent, const QString &title, const QString &purposeKey,
                      const QString &presetFile, const QString &nameFilter, const QString &startDirectory,
                      const QString &fallbackDirectory, QFileDialog::AcceptMode acceptMode,
                      QFileDialog::FileMode fileMode, QFileDialog::Options options)
{
    const DialogStartPath start = dialogStartPath(purposeKey, presetFile, startDirectory, fallbackDirectory);
    // The program whose window this is may end while the dialog is open: then nobody waits for the name.
    const QPointer<QWidget> asking(parent);
    GuardedModal<QFileDialog> dialog(dialogParentWidget(parent), title, start.folder);
    dialog->setModal(true);
    dialog->setAcceptMode(acceptMode);
    dialog->setFileMode(fileMode);
    // Adds to the options the dialog already has, so Qt's defaults stay in force.
    dialog->setOptions(dialog->options() | options);
    if (!nameFilter.isEmpty())
        dialog->setNameFilter(nameFilter);
    if (!start.fileName.isEmpty())
        dialog->selectFile(start.fileName);
    // exec() gives an empty optional when the dialog was deleted, which also compares unequal to
    // Accepted. The asking widget is checked separately because the dialog hangs on its window and
    // can outlive it; a call made without a parent skips that check.
    if (dialog.exec() != QDialog::Accepted || (parent && !asking))
        return QString();
    const QStringList selected = dialog->selectedFiles();
    if (selected.isEmpty())
        return QString();
    const QString chosen = selected.first();
    // The folder is remembered for every kind of choice, but only files count as picked; a chosen
    // directory is not recorded as one.
    rememberDirectory(purposeKey, chosen);
    if (fileMode != QFileDialog::Directory)
        rememberPickedFile(chosen);
    return chosen;
}

QString chooseDirectory(QWidget *parent, const QString &title, const QString &purposeKey,
                        const QString &startDirectory)
{
    return runFileDialog(parent, title, purposeKey, QString(), QString(), startDirectory, QString(),
                         QFileDialog::AcceptOpen, QFileDialog::Directory,
                         QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

QString chooseOpenFileName(QWidget *parent, const QString &title, const QString &purposeKey,
                           const QString &nameFilter, const QString &startDirectory,
                           const QString &fallbackDirectory)
{
    return runFileDialog(parent, title, purposeKey, QString(), nameFilter, startDirectory, fallbackDirectory,
                         QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

QString chooseSaveFileName(QWidget *parent, const QString &title, const QString &purposeKey,
                           const QString &presetFile, const QString &nameFilter,
                           const QString &startDirectory, const QString &fallbackDirectory)
{
    // AnyFile admits names that do not exist yet. As no option turns it off, Qt asks before an
    // existing file is chosen for saving.
    return runFileDialog(parent, title, purposeKey, presetFile, nameFilter, startDirectory, fallbackDirectory,
                         QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

// The first visible top-level widget is a last resort, for when the client has no active window,
// for instance while another application has the focus.
QWidget *dialogParentWidget(QWidget *widget)
{
    // window() returns the widget itself when it is already top-level.
    if (widget && widget->window())
        return widget->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *topLevel : QApplication::topLevelWidgets()) {
        if (topLevel->isVisible() && !topLevel->isHidden())
            return topLevel;
    }
    return nullptr;
}

} // namespace NYX
