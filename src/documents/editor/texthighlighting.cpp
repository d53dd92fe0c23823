/*
 * Formats each line on its own and keeps no block state, so a marker leaves following lines
 * uncoloured.
 */
#include "documents/editor/texthighlighting.h"

#include <QColor>

void TextHighlighting::highlightBlock(const QString &text)
{
    const QString marker = QStringLiteral("/*");
    for (qsizetype start = text.indexOf(marker); start >= 0; start = text.indexOf(marker, start + 1))
        setFormat(int(start), int(text.size() - start), QColor(Qt::blue));
}
