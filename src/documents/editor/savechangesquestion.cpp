/*
 * Builds the question window and wires its buttons to the editor's answers. Save, discard and
 * cancel each close the window; save and discard also queue their callback through connectAnswer,
 * so it runs from the event loop after the click has been handled. The editor's lifetime rules
 * both: its destruction closes the window and drops an answer still waiting.
 */
#include "documents/editor/savechangesquestion.h"

#include "widgets/actions/action.h"
#include "widgets/dialog/dialog.h"

#include <QKeySequence>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kSaveButtonId = 1;
constexpr int kDiscardButtonId = 2;
constexpr int kCancelButtonId = 3;

// Runs the answer once the question's own signal handling is over, and not at all once the editor is gone.
void connectAnswer(Action *action, Dialog *dialog, QWidget *editor, std::function<void()> answer)
{
    QPointer<QWidget> guard(editor);
    QObject::connect(action, &QAction::triggered, editor, [guard, answer = std::move(answer)] {
        // The editor is the timer's context object, so Qt drops the queued call if the editor dies
        // before the event loop reaches it.
        if (guard)
            QTimer::singleShot(0, guard, answer);
    });
    QObject::connect(action, &QAction::triggered, dialog, &QWidget::close);
}

} // namespace

Dialog *SaveChangesQuestion::show(QWidget *editor, const Texts &texts, std::function<void()> onSave,
                                  std::function<void()> onDiscard)
{
    auto *dialog = new Dialog(texts.title, texts.message, QString(), texts.icon, nullptr,
                              Qt::Window | Qt::WindowStaysOnTopHint, true);
    QObject::connect(editor, &QObject::destroyed, dialog, &QWidget::close);
    dialog->setStyleSheet(dialog->styleSheet() + QStringLiteral("QDialog { background-color: white; }"));
    dialog->createButton(kSaveButtonId, texts.saveText, texts.saveName, QStringLiteral("ok_gruen.png"));
    dialog->createButton(kDiscardButtonId, texts.discardText, QStringLiteral("DISCARD"), QString());
    dialog->createButton(kCancelButtonId, texts.cancelText, QStringLiteral("CANCEL"),
                         QStringLiteral("abbrechen_rot.png"));

    // The lookup goes by the button's text, not its id, so two equal texts could not be told apart
    // here.
    Action *save = dialog->getAction(texts.saveText);
    save->setShortcut(QKeySequence(Qt::Key_F12));
    connectAnswer(save, dialog, editor, std::move(onSave));
    Action *discard = dialog->getAction(texts.discardText);
    discard->setShortcut(QKeySequence(Qt::Key_Escape));
    connectAnswer(discard, dialog, editor, std::move(onDiscard));
    // Cancel has no callback.
    QObject::connect(dialog->getAction(texts.cancelText), &QAction::triggered, dialog, &QWidget::close);

    dialog->adjustSize();
    dialog->show();
    return dialog;
}
