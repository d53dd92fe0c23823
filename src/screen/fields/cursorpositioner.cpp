#include "screen/fields/cursorpositioner.h"

#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace CursorPositioner {

void apply(QWidget *field, int pos)
{
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        // SETCURSOR in a line edit moves the cursor on by that many characters from where it stands.
        line->cursorForward(false, qBound(0, pos, int(line->text().size())));
        return;
    }
    if (auto *text = qobject_cast<QTextEdit *>(field)) {
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(qBound(0, pos, int(text->toPlainText().size())));
        text->setTextCursor(cursor);
    }
}

} // namespace CursorPositioner
