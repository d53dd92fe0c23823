/*
 * Builds the controller's two notices as parentless dialogs, shows them and returns at once,
 * without waiting for an answer. No pointer is handed out, so a notice manages its own lifetime:
 * closing it deletes it. Their object names let other code tell them apart.
 */
#include "screen/dialogs/noticeboxes.h"

#include "widgets/actions/action.h"
#include "widgets/dialog/dialog.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QPoint>

namespace NYX::NoticeBoxes {

namespace {

const QPoint kUpdateErrorPosition(600, 400);

// This is a free function, so it has to name the translation context itself; the texts are looked
// up under ScreenHandler.
QString tr(const char *text)
{
    return QCoreApplication::translate("ScreenHandler", text);
}

} // namespace

void showProgramEndReport(const QString &title, const QString &text)
{
    // No parent: the report stays when the program's windows go, and blocks no other program.
    auto *report = new Dialog(title, text, QString(), QStringLiteral("stop"));
    report->setWindowModality(Qt::NonModal);
    // With no parent to delete it, the dialog would otherwise stay in memory after closing.
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->setObjectName(QStringLiteral("programEndReport"));
    report->createButton(1, QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("ok_gruen.png"));
    if (QAction *ok = report->getAction(QStringLiteral("OK"))) {
        ok->setShortcut(QKeySequence(Qt::Key_F12));
        // Triggering the action, by button or F12, closes the report, which in turn deletes it.
        QObject::connect(ok, &QAction::triggered, report, &QWidget::close);
    }
    report->show();
}

void showUpdateError()
{
    auto *box = new Dialog(tr("NYX Update"), tr("NYX update available. Windows 7 or higher needed."), QString(),
                           QStringLiteral("stop"), nullptr, Qt::WindowStaysOnTopHint);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("updateError"));
    box->createButton(1, QStringLiteral("Ok"), QStringLiteral("Ok"), QStringLiteral("ok_gruen.png"));
    QAction *ok = box->getAction(QStringLiteral("OK"));
    ok->setShortcut(QKeySequence(Qt::Key_F12));
    QObject::connect(ok, &QAction::triggered, box, &QWidget::close);
    // A fixed screen position, set before show so that the box does not jump.
    box->move(kUpdateErrorPosition);
    box->show();
}

} // namespace NYX::NoticeBoxes
