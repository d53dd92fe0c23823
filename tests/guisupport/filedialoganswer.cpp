#include "filedialoganswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

namespace {

constexpr int pollIntervalMs = 10;

QFileDialog *shownModalFileDialog()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

} // namespace

void onNextFileDialog(std::function<void(QFileDialog *)> handle)
{
    QTimer::singleShot(pollIntervalMs, [handle = std::move(handle)]() mutable {
        QFileDialog *dialog = shownModalFileDialog();
        if (!dialog) {
            onNextFileDialog(std::move(handle));
            return;
        }
        handle(dialog);
    });
}

void answerNextFileDialog(const QString &path)
{
    onNextFileDialog([path](QFileDialog *dialog) {
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // selectFile clears the selection of the file list (the dialog preselects its proposed name there
        // once the folder has loaded, and a selection wins over the typed name); it leaves the name field
        // alone while that field has the keyboard focus, so the path is also typed there.
        dialog->selectFile(path);
        if (auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(path);
        static_cast<QDialog *>(dialog)->accept(); // the file dialog's own accept, which checks the choice
    });
}
