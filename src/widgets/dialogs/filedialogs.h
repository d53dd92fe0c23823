#pragma once

#include <QFileDialog>
#include <QString>

class QWidget;

namespace NYX {

// Modal file and folder dialogs that start in the folder remembered for a purpose (settings.ini group
// "FileDialogs", see core/files/dialogfolders.h) and remember the folder the user picked. Every file the
// user picks is recorded as picked for this session (core/files/pickedfiles.h). Each returns the chosen
// path, or an empty text when the user cancels or the parent (or its window) is deleted while the dialog
// is open. Code after the call checks its own objects still exist before it uses them. GUI thread.

// A folder (folders only, links not resolved); starts in the start directory, else the remembered one.
QString chooseDirectory(QWidget *parent, const QString &title, const QString &purposeKey,
                        const QString &startDirectory);

// An existing file.
QString chooseOpenFileName(QWidget *parent, const QString &title, const QString &purposeKey,
                           const QString &nameFilter, const QString &startDirectory = QString(),
                           const QString &fallbackDirectory = QString());

// A file name to save to; the preset file is preselected (a preset with a folder part also gives the start
// folder when no start directory is given).
QString chooseSaveFileName(QWidget *parent, const QString &title, const QString &purposeKey,
                           const QString &presetFile, const QString &nameFilter,
                           const QString &startDirectory = QString(),
                           const QString &fallbackDirectory = QString());

// The dialog's common core; returns the first selected path on acceptance and remembers its folder.
QString runFileDialog(QWidget *parent, const QString &title, const QString &purposeKey,
                      const QString &presetFile, const QString &nameFilter, const QString &startDirectory,
                      const QString &fallbackDirectory, QFileDialog::AcceptMode acceptMode,
                      QFileDialog::FileMode fileMode, QFileDialog::Options options = {});

// The parent for a dialog: the widget's window, else the active window, else the first visible top-level
// widget; null when there is none.
QWidget *dialogParentWidget(QWidget *widget);

} // namespace NYX
