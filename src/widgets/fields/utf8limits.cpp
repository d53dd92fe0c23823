/*
 * Measures and shortens text by the size of its UTF-8 form. utf8Length encodes the text and
 * counts, while truncateToUtf8Bytes adds up widths as it walks the UTF-16 units; limitToBytes and
 * fitsByteLimit read a limit of 0 or less as none.
 */
#include "widgets/fields/utf8limits.h"

#include "widgets/fields/lineedit.h"

namespace {

constexpr char16_t kOneByteLimit = 0x80;
constexpr char16_t kTwoByteLimit = 0x800;
constexpr int kSurrogatePairBytes = 4;
constexpr int kThreeBytes = 3;

} // namespace

int utf8Length(const QString &text)
{
    return int(text.toUtf8().size());
}

QString truncateToUtf8Bytes(const QString &text, int maxBytes)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        int width = 1;
        int units = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            width = kSurrogatePairBytes;
            units = 2;
        } else if (c.unicode() < kOneByteLimit) {
            width = 1;
        } else if (c.unicode() < kTwoByteLimit) {
            width = 2;
        } else {
            width = kThreeBytes;
        }
        // With "aé€" and 5 bytes the widths 1 and 2 fit, but 3 more would make 6, so "aé" is
        // returned.
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        i += units;
    }
    return text.left(i);
}

QString limitToBytes(const QString &text, int limit)
{
    return limit <= 0 ? text : truncateToUtf8Bytes(text, limit);
}

bool fitsByteLimit(const QObject *object, const QString &text)
{
    const auto *edit = qobject_cast<const LineEdit *>(object);
    if (!edit)
        return true;
    const int limit = edit->utf8ByteLimit();
    return limit <= 0 || utf8Length(text) <= limit;
}

void setTextAndGrow(QLineEdit *edit, const QString &text)
{
    if (!edit)
        return;
    // QLineEdit::setText() cuts to the maximum length, so that is raised first; it is never
    // lowered here.
    if (edit->maxLength() < text.size())
        edit->setMaxLength(int(text.size()));
    edit->setText(text);
}
