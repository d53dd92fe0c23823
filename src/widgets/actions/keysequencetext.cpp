/*
 * Turns key texts into key sequences; one unknown key among several discards the whole sequence,
 * so no partly valid shortcut reaches a caller.
 */
#include "widgets/actions/keysequencetext.h"

QKeySequence keySequenceFromText(const QString &text)
{
    const QKeySequence sequence(text, QKeySequence::NativeText);
    for (int i = 0; i < sequence.count(); ++i) {
        if (sequence[i].key() == Qt::Key_unknown)
            return QKeySequence();
    }
    return sequence;
}

QKeySequence keySequenceFromAcceleratorText(const QString &text)
{
    QString copy = text;
    copy.replace(QLatin1Char('-'), QLatin1Char('+'));
    return keySequenceFromText(copy);
}
