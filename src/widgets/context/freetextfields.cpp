/*
 * Swaps the rules of line edits for free-text ones and later swaps them back. makeFreeText saves a
 * field's rules before overwriting them, restoreAll writes them back and empties the list, and the
 * destructor calls it so that the rules return when the owning context is deleted. Fields are held
 * by QPointer, so one destroyed in between is skipped.
 */
#include "widgets/context/freetextfields.h"

#include "widgets/fields/lineedit.h"

#include <QSignalBlocker>

#include <utility>

namespace {

// A CONSTRUCT field takes search criteria of any length.
constexpr int kFreeTextMaxLength = 32767;
const QLatin1String kFreeTextType("CHAR");

} // namespace

FreeTextFields::~FreeTextFields()
{
    restoreAll();
}

void FreeTextFields::makeFreeText(LineEdit *edit)
{
    if (!edit)
        return;
    // Saving twice would record "CHAR" and 32767 as the field's own rules.
    for (const SavedRules &saved : std::as_const(m_saved)) {
        if (saved.edit == edit)
            return;
    }
    m_saved.append({edit, edit->sqlType, edit->inputMask(), edit->maxLength(), edit->charLengthLimit(),
                    int(edit->alignment())});
    edit->setInputMask(QString());
    edit->setSqlType(kFreeTextType);
    edit->setMaxLength(kFreeTextMaxLength);
}

void FreeTextFields::restoreAll()
{
    const QList<SavedRules> saved = std::exchange(m_saved, {});
    for (const SavedRules &rules : saved) {
        LineEdit *edit = rules.edit.data();
        if (!edit)
            continue;
        // Giving the rules back is no edit of the user's: the field stays untouched.
        const QSignalBlocker blocker(edit);
        // The type goes first so that the saved length, limit and alignment have the last word.
        edit->setSqlType(rules.sqlType);
        edit->setInputMask(rules.inputMask);
        // With a mask, QLineEdit takes the maximum length from the mask.
        if (rules.inputMask.isEmpty())
            edit->setMaxLength(rules.maxLength);
        edit->setCharLengthLimit(rules.charLengthLimit);
        edit->setAlignment(Qt::Alignment(rules.alignment));
    }
}
