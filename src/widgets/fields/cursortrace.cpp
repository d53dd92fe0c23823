/*
 * Prints one diagnostic line per call about a line edit or a text edit. Both writers first ask
 * cursorTraceEnabled() and return on a null widget, so callers need no check of their own. The
 * line-edit writer passes its text through traceFieldText(), which masks it unless the echo mode
 * is normal; the text-edit writer prints state and colours instead of content.
 */
#include "widgets/fields/cursortrace.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

#include <cstdio>

namespace {

constexpr int kNoSelection = -1;

QByteArray colorName(const QTextEdit *edit, QPalette::ColorRole role)
{
    return edit->palette().color(role).name().toLatin1();
}

} // namespace

bool cursorTraceEnabled()
{
    // The static is initialised at the first call, so changing the variable later in the run has
    // no effect.
    static const bool enabled = !qEnvironmentVariableIsEmpty("NYX_CURSORTRACE");
    return enabled;
}

QString traceFieldText(const QObject *field, const QString &text, int maxChars)
{
    const auto *edit = qobject_cast<const QLineEdit *>(field);
    // The cast yields null for other field classes, whose text is only cut. A password of three
    // characters gives ***(3).
    if (edit && edit->echoMode() != QLineEdit::Normal)
        return QStringLiteral("***(%1)").arg(text.size());
    return maxChars >= 0 ? text.left(maxChars) : text;
}

void writeLineEditCursorTrace(const char *event, const QLineEdit *edit, const QString &fieldName,
                              int textChars)
{
    if (!cursorTraceEnabled() || !edit)
        return;
    std::fprintf(stderr, "CURSORTRACE %-9s field='%s' focus=%d marked=%d sel=[%d,%d] text='%s'\n", event,
                 fieldName.toLocal8Bit().constData(), int(edit->hasFocus()), int(edit->hasSelectedText()),
                 edit->selectionStart(), edit->selectionEnd(),
                 traceFieldText(edit, edit->text(), textChars).toLocal8Bit().constData());
    std::fflush(stderr);
}

void writeTextEditCursorTrace(const char *event, const QTextEdit *edit, const QString &fieldName)
{
    if (!cursorTraceEnabled() || !edit)
        return;
    const QTextCursor cursor = edit->textCursor();
    // Without a selection QTextCursor reports its position for both ends, so kNoSelection marks
    // that case instead.
    const bool selected = cursor.hasSelection();
    std::fprintf(stderr,
                 "CURSORTRACE %-10s field='%s' focus=%d readOnly=%d enabled=%d cursorPos=%d "
                 "selection=[%d,%d] blink=%d text=%s base=%s highlight=%s\n",
                 event, fieldName.toLocal8Bit().constData(), int(edit->hasFocus()), int(edit->isReadOnly()),
                 int(edit->isEnabled()), cursor.position(), selected ? cursor.selectionStart() : kNoSelection,
                 selected ? cursor.selectionEnd() : kNoSelection, QApplication::cursorFlashTime(),
                 colorName(edit, QPalette::Text).constData(), colorName(edit, QPalette::Base).constData(),
                 colorName(edit, QPalette::Highlight).constData());
    std::fflush(stderr);
}
