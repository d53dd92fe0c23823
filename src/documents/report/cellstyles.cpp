/*
 * Gives a cell a coloured variant of its style by cloning the style element and pointing the cell
 * at the clone. The first apply walks the document once to record the style names and elements;
 * later calls rely on that record, so styles that other code adds afterwards are not noticed. The
 * document is held by reference and must outlive the object.
 */
#include "documents/report/cellstyles.h"

#include <QDebug>

namespace {

const QLatin1String styleTag("style:style");
const QLatin1String styleName("style:name");

// Walks depth first in document order, so for a repeated name the hash ends up with the last
// element. The stored QDomElement is a handle to the live node, not a copy of it.
void indexBelow(const QDomNode &node, QSet<QString> &names, QHash<QString, QDomElement> &lastByName)
{
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == styleTag) {
            const QString name = child.attribute(styleName);
            names.insert(name);
            lastByName.insert(name, child);
        }
        indexBelow(child, names, lastByName);
    }
}

} // namespace

CellStyles::CellStyles(QDomDocument &content)
    : m_content(content)
{
}

QString CellStyles::backgroundOf(const QString &format)
{
    if (format == QLatin1String("R"))
        return QStringLiteral("#ff8080");
    if (format == QLatin1String("G"))
        return QStringLiteral("#94bd5e");
    if (format == QLatin1String("O"))
        return QStringLiteral("#ffcc99");
    return QString();
}

void CellStyles::index()
{
    if (m_indexed)
        return;
    m_indexed = true;
    indexBelow(m_content, m_names, m_lastByName);
}

void CellStyles::apply(QDomElement cell, const QString &format)
{
    index();
    const QString base = cell.attribute(QStringLiteral("table:style-name"));
    const QString wanted = base + QLatin1Char('-') + format;
    // The first cell of style ce3 with format R creates ce3-R; the next one finds the name in the
    // set and only changes its reference.
    if (!m_names.contains(wanted)) {
        const QDomElement baseStyle = m_lastByName.value(base);
        qDebug() << "No element found using " << baseStyle.tagName();
        if (!baseStyle.isNull()) {
            // The deep clone brings its own properties element, so colouring it leaves the base
            // style as it was.
            QDomElement copy = baseStyle.cloneNode(true).toElement();
            copy.setAttribute(styleName, wanted);
            const QString background = backgroundOf(format);
            QDomElement properties = copy.firstChildElement(QStringLiteral("style:table-cell-properties"));
            if (!background.isEmpty() && !properties.isNull())
                properties.setAttribute(QStringLiteral("fo:background-color"), background);
            baseStyle.parentNode().insertBefore(copy, baseStyle);
            m_names.insert(wanted);
        }
        qDebug() << "parentStyleElement.attribute: " << wanted;
    }
    cell.setAttribute(QStringLiteral("table:style-name"), wanted);
}
