#pragma once

#include <QString>

#include <functional>

class QFileDialog;

// Runs the handler on the next file dialog that is shown modally, in the same turn of the event loop in
// which the dialog is found: nothing of the dialog's own (the folder model it fills in the background,
// the completion of the name it selects from that model) runs between finding it and the handler. A
// dialog that a handler has already been given is never given to a second one.
void onNextFileDialog(std::function<void(QFileDialog *)> handle);

// Answers the next file dialog as the user would: types the path into its file-name field and presses
// accept (the dialog's own accept, which checks the choice); cancels the dialog when the path is empty.
void answerNextFileDialog(const QString &path);
