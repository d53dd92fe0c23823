#pragma once

#include "protocol/engine/arrayrowsextractor.h"

#include <QList>
#include <QString>

// The rows of an envelope taken out by a direct scan of its text, for the plain markup the programs send
// (ROW elements holding one VS of V elements, their attributes, texts with the five predefined entity
// references, blanks between the tags): many times faster than an XML reader over an array of thousands
// of rows. Every ROWS element of the text is scanned; where one holds anything else (other elements,
// comments, CDATA sections, character references, carriage returns, "]]>", ...) the scan gives up and
// the envelope goes the way of ArrayRowsExtractor. The rows are those ArrayRowsExtractor reads.
//
// The scan does not know where an element stands: the reader of the emptied text confirms that each
// emptied ROWS element is one of an array statement (at the position given for it), and that there is
// no other.
class ArrayRowsScanner
{
public:
    // False when a ROWS element could not be scanned. Otherwise result holds the emptied text and the rows
    // (extracted is false when the text has no ROWS element), and positions the offset in result.text
    // right after the start tag of each emptied ROWS element, in document order.
    static bool scan(const QString &envelope, ArrayRowsExtractor::Result &result,
                     QList<qsizetype> &positions);

    ArrayRowsScanner() = delete;
};
