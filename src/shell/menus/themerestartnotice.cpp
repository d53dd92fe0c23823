/*
 * Builds a dialog with a fixed text and one button.
 */
#include "shell/menus/themerestartnotice.h"

#include "widgets/actions/action.h"

#include <QKeySequence>

ThemeRestartNotice::ThemeRestartNotice(QWidget *parent)
    : Dialog(tr("Theme Changed"), tr("Please restart NYX for the theme change to take full effect."),
             QString(), QStringLiteral("information"), parent, Qt::Dialog | Qt::WindowStaysOnTopHint, true)
{
    // Non-modal together with the stay-on-top hint keeps the notice in view while the other
    // windows still take input.
    setWindowModality(Qt::NonModal);
    applyDialogStyle(this);
    createButton(1, tr("Ok"), tr("Ok"), QStringLiteral("ok_gruen.png"));
    Action *ok = getAction(QStringLiteral("OK"));
    ok->setShortcut(QKeySequence(Qt::Key_F12));
    connect(ok, &QAction::triggered, this, &QWidget::close);
}
