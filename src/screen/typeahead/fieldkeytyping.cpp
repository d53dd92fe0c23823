/*
 * Sorts out which keys are typed text for a LineEdit or TextEdit and puts them in under the form's
 * overwrite mode. type() asks fillsAutoNextField() before it changes the field, since that answer
 * is a forecast from the text as it stands, and returns it; the move itself is left to the caller.
 * type() does not repeat the checks of takes(), so callers run takes() first.
 */
#include "screen/typeahead/fieldkeytyping.h"

#include "forms/fglform.h"
#include "forms/statusbar/statusbar.h"
#include "screen/typeahead/formnavigation.h"
#include "widgets/fields/lineedit.h"
#include "widgets/fields/textedit.h"

#include <QKeyEvent>

namespace {

// Only letters and digits complete an auto-next field; punctuation never moves on.
bool isLetterOrDigit(int key)
{
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

bool overwriteMode(const FglForm *form)
{
    const StatusBar *bar = form->formStatusBar();
    // A form without a status bar counts as being in insert mode.
    return bar && bar->isOverwriteMode();
}

} // namespace

bool FieldKeyTyping::takes(const QWidget *target, const QKeyEvent &key)
{
    if (!qobject_cast<const LineEdit *>(target) && !qobject_cast<const TextEdit *>(target))
        return false;
    if (key.type() != QEvent::KeyPress || key.text().isEmpty() || !key.text().at(0).isPrint() ||
        key.key() == Qt::Key_Delete)
        return false;
    return !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool FieldKeyTyping::fillsAutoNextField(const FglForm *form, const QWidget *target, const QKeyEvent &key)
{
    if (!isLetterOrDigit(key.key()))
        return false;
    if (auto *edit = qobject_cast<const LineEdit *>(target); edit && edit->autoNext) {
        // A one-character field that already holds its character moves on whatever the mode or
        // selection. In longer fields a selection stops the move, because typing replaces the
        // selected text.
        const bool singleFull = edit->maxLength() == 1 && edit->text().size() == 1;
        return singleFull || (edit->isFullAfterKey(overwriteMode(form)) && !edit->hasSelectedText());
    }
    auto *text = qobject_cast<const TextEdit *>(target);
    return text && text->autoNext && text->isFullAfterKey() && !text->textCursor().hasSelection();
}

bool FieldKeyTyping::type(const FglForm *form, QWidget *target, const QKeyEvent &key)
{
    const bool moveOn = fillsAutoNextField(form, target, key);
    const bool overwrite = overwriteMode(form);
    if (auto *edit = qobject_cast<LineEdit *>(target); edit && overwrite) {
        QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
        edit->overwriteKey(&copy);
        return moveOn;
    }
    if (auto *text = qobject_cast<TextEdit *>(target))
        text->setOverwriteMode(overwrite);
    NYX::FormNavigation::echoKey(target, key);
    return moveOn;
}
