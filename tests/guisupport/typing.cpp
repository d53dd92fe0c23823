/*
 * Turns text into synthetic key clicks sent straight to one widget; "a" goes out as Key_A yet
 * still carries the text "a".
 */
#include "typing.h"

#include <QTest>
#include <QWidget>

namespace {

constexpr char16_t kLastLatin1 = 0xff;

} // namespace

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const bool latin1 = c.unicode() <= kLastLatin1 && c.isPrint();
        const auto key = latin1 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}
