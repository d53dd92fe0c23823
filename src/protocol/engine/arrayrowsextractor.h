#pragma once

#include "protocol/commands/arrayrowbatch.h"
#include "protocol/xml/xmlnode.h"

#include <QList>
#include <QPair>
#include <QString>

class XmlTree;
class QXmlStreamReader;

// Takes the rows of the array statements (DISPLAYARRAY, INPUTARRAY, WAITFOREVENT) out of an envelope in
// one streaming pass, before the envelope is read into an element tree: a ROWS element directly below
// such a command keeps its attributes but loses its content, and its ROW elements come back as rows, as
// the element handlers would have read them from the tree (ROW elements by name, the values of the V
// elements of the first child element of each ROW, texts as the tree gives them). The remaining
// document is small, so the tree of a large array costs next to nothing.
//
// The rows belong to the emptied ROWS elements in document order. When the envelope is not well-formed,
// holds a document type or an entity reference, or nothing is to be taken out, the text stays whole and
// the tree holds everything.
class ArrayRowsExtractor
{
public:
    struct Result
    {
        bool extracted = false;
        QString text;                                // the envelope without the content of the rows
        QList<QList<ArrayRowBatch::Row>> rowsBlocks; // one list per emptied ROWS element
    };

    using ElementRows = QPair<XmlElement, QList<ArrayRowBatch::Row>>;

    static Result extract(const QString &envelope);
    // The same with a reader of the caller's (cleared before and after).
    static Result extract(const QString &envelope, QXmlStreamReader &reader);

    // Pairs the emptied ROWS elements of the document read from result.text with their rows (moved out
    // of the result). False when the document does not hold exactly the emptied elements.
    static bool assign(const XmlTree &document, Result &result, QList<ElementRows> &pairs);

    // Whether a command (by its upper-cased tag) is one whose ROWS are taken out.
    static bool carriesRows(const QString &upperCommandName);

    // How a row is assembled, as the element handlers read it from the tree: a V's colours (before its
    // value is appended), and the row once its values are in.
    static void addCellColors(ArrayRowBatch::Row &row, QStringView background, QStringView foreground);
    static void finishRow(ArrayRowBatch::Row &row);
};
