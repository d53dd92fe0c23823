/*
 * Builds a white dialog with a "Yes" and a "No" button and wires their actions to the confirmed
 * signal and to closing.
 */
#include "shell/menus/resetformsquestion.h"

#include "widgets/actions/action.h"

#include <QKeySequence>

ResetFormsQuestion::ResetFormsQuestion(QWidget *parent)
    : Dialog(QStringLiteral(" "), tr("Do you really want to reset all screen forms?"), QString(),
             QStringLiteral("critical"), parent, Qt::Dialog | Qt::WindowStaysOnTopHint, true)
{
    setWindowModality(Qt::NonModal);
    // The question stands out on white, whatever the theme.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // The rule is appended, so what the style sheet held before stays in force.
    setStyleSheet(styleSheet() + QStringLiteral("QDialog { background-color: white; }"));

    createButton(1, tr("Yes"), QStringLiteral("YES"), QStringLiteral("ok_gruen.png"));
    createButton(2, tr("No"), QStringLiteral("NO"), QStringLiteral("abbrechen_rot.png"));
    Action *yes = getAction(QStringLiteral("YES"));
    yes->setShortcut(QKeySequence(Qt::Key_F12));
    // Connected before close, and Qt calls slots in the order of connection, so confirmed goes out
    // while the question is still open.
    connect(yes, &QAction::triggered, this, &ResetFormsQuestion::confirmed);
    connect(yes, &QAction::triggered, this, &QWidget::close);
    Action *no = getAction(QStringLiteral("NO"));
    no->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(no, &QAction::triggered, this, &QWidget::close);
}
