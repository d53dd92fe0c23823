/*
 * Decides which command keeps a key that several share, by comparing accelerator texts pairwise
 * and marking the losing slots as not in use.
 */
#include "forms/actions/acceleratorarbitration.h"

#include "core/values/keycodes.h"
#include "widgets/actions/action.h"
#include "widgets/actions/keysequencetext.h"

#include <QKeySequence>

bool acceleratorsConflict(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    if (NYX::keyNameToCode(first) == NYX::keyNameToCode(second))
        return true;
    // The empty check keeps two texts that both give no sequence from counting as equal.
    const QKeySequence firstSequence = keySequenceFromAcceleratorText(first);
    return !firstSequence.isEmpty() && firstSequence == keySequenceFromAcceleratorText(second);
}

void settleAcceleratorConflicts(const QList<Action *> &actions)
{
    for (Action *action : actions) {
        action->setAcceleratorInUse(1, true);
        action->checkAccelerators();
    }
    // A command that has already lost its first accelerator is skipped, so it takes no keys from
    // others.
    for (qsizetype a = actions.size() - 1; a >= 0; --a) {
        Action *winner = actions.at(a);
        if (!winner->isEnabled() || !winner->isAcceleratorInUse(1))
            continue;
        for (int k = 1; k <= Action::acceleratorSlots; ++k) {
            const QString key = winner->acceleratorText(k);
            if (key.isEmpty())
                continue;
            for (Action *other : actions) {
                if (other == winner || !other->isEnabled())
                    continue;
                // Starting at k means a winner's second accelerator can't take another command's
                // first.
                for (int j = k; j <= Action::acceleratorSlots; ++j) {
                    if (acceleratorsConflict(key, other->acceleratorText(j))) {
                        other->setAcceleratorInUse(j, false);
                        other->checkAccelerators();
                    }
                }
            }
        }
    }
}
