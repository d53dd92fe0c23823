/*
 * Runs a report job from template to packed output. generate() unpacks a copy of the template,
 * takes the level-1 block out of the content tree, and lets buildRows() clone, fill and serialise
 * that block for each data row. Header values, and the diagrams they trigger, go into the
 * remaining tree, then into styles.xml, before the folder is packed. Row keys carry an index
 * prefix from expandRowBlocks(), header keys do not; both fills end in applyEndingRules(). The
 * parser, document, styles and pictures are members created in generate(), so the other private
 * methods depend on its order of calls.
 */
#include "documents/report/reportgenerator.h"

#include "core/files/pathinside.h"
#include "documents/report/cellstyles.h"
#include "documents/report/domserializer.h"
#include "documents/report/logger.h"
#include "documents/report/odfdocument.h"
#include "documents/report/placeholdertext.h"
#include "documents/report/reportdiagram.h"
#include "documents/report/reportfilename.h"
#include "documents/report/reportpictures.h"
#include "documents/report/sedparser.h"
#include "documents/report/xmldomreader.h"

#include <QDebug>
#include <QDir>
#include <QDomElement>
#include <QDomText>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

const QLatin1String lineBreakMarker("<line-break>");
const QLatin1String diagramMark("DIAG");
const QLatin1String diagramPicture("diagram.jpg");
// Level-5 markers are stripped like the others, but expandRowBlocks() neither numbers nor copies a
// level-5 block.
constexpr int deepestRepeatedLevel = 4;
// One level-1 copy is expanded at a time; "root" holds it.
const QLatin1String rowRootTag("root");

void logFailure(const QString &text)
{
    Logger::instance()->log(Logger::failure, text);
}

void logProgress(const QString &text)
{
    Logger::instance()->log(Logger::progress, text);
}

// A number text of the report as the C notation reads it: "." dropped, "," as the decimal point.
QString plainNumber(QString text)
{
    // The order matters: "1.234,50" becomes "1234,50" and then "1234.50". Replacing the comma
    // first would have the new decimal point dropped with the grouping points.
    text.remove(QLatin1Char('.'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.simplified();
}

// {2, 1, 3} gives "2_1_3", the form of the index prefix in the row keys.
QString joined(const QList<int> &numbers)
{
    QStringList parts;
    for (int number : numbers)
        parts.append(QString::number(number));
    return parts.join(QLatin1Char('_'));
}

// Cleans the texts directly inside paragraphs and spans; the recursion reaches spans nested in
// either.
void removeMarkersBelow(QDomNode node)
{
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QString tag = child.toElement().tagName();
        if (tag == QLatin1String("text:p") || tag == QLatin1String("text:span")) {
            for (QDomNode inner = child.firstChild(); !inner.isNull(); inner = inner.nextSibling()) {
                if (inner.isElement())
                    continue;
                const QString value = inner.nodeValue();
                const QString cleaned = PlaceholderText::withoutMarkers(value);
                // withoutMarkers() only removes characters, so an equal length means an unchanged
                // text.
                if (cleaned.size() != value.size())
                    inner.setNodeValue(cleaned);
            }
        }
        removeMarkersBelow(child);
    }
}

} // namespace

ReportGenerator::ReportGenerator(const QString &exchangeFolder, const QString &templatePath,
                                 const QString &dataPath, const QString &outputPath)
    : m_exchangeFolder(exchangeFolder)
    , m_templateName(ReportFileName::of(templatePath))
    , m_dataName(ReportFileName::of(dataPath))
    , m_outputName(ReportFileName::of(outputPath))
{
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the complete types.
ReportGenerator::~ReportGenerator() = default;

// Empty until prepareWorkDir() has run.
QString ReportGenerator::workingDirectory() const
{
    return m_workDir ? m_workDir->path() : QString();
}

bool ReportGenerator::prepareWorkDir()
{
    m_workDir = std::make_unique<QTemporaryDir>(m_exchangeFolder + QStringLiteral("/repgen_XXXXXX"));
    if (!m_workDir->isValid()) {
        logFailure(QStringLiteral("Cannot create the working directory in %1: %2")
                       .arg(m_exchangeFolder, m_workDir->errorString()));
        return false;
    }
    // Diagnostics keep the job's files.
    m_workDir->setAutoRemove(Logger::instance()->level() <= Logger::progress);
    logProgress(QStringLiteral("Working directory: %1").arg(m_workDir->path()));
    const QString work = m_workDir->path() + QLatin1Char('/');
    // With an empty name both paths would end in "/" and name the folders themselves; a job may
    // run without a data file.
    if (!m_dataName.isEmpty())
        QFile::copy(m_exchangeFolder + QLatin1Char('/') + m_dataName, work + m_dataName);
    QFile::copy(m_exchangeFolder + QLatin1Char('/') + m_templateName, work + m_templateName);
    return true;
}

bool ReportGenerator::generate()
{
    if (m_templateName.isEmpty() || m_outputName.isEmpty()) {
        logFailure(QStringLiteral("Report template '%1' or output '%2' names no file. ABORT!")
                       .arg(m_templateName, m_outputName));
        return false;
    }
    if (!prepareWorkDir())
        return false;
    const QString work = m_workDir->path();
    m_document = std::make_unique<OdfDocument>(work, m_templateName);
    m_sed = std::make_unique<SedParser>(work, m_dataName);
    m_documentKind = m_document->templateSuffix();

    if (!m_document->extract(work)) {
        logFailure(QStringLiteral("Failed to extract Template. ABORT!"));
        return false;
    }
    if (!m_document->loadContent())
        return false;
    QDomDocument &content = m_document->content();
    m_cellStyles = std::make_unique<CellStyles>(content);
    m_pictures = std::make_unique<ReportPictures>(*m_document);

    QDomElement body = content.documentElement();
    m_document->convertBarcodes(body);
    m_document->collectLevelBlocks(body);

    // The level-1 block leaves the document; the mark holds its place until the rows come in.
    const QList<QDomElement> block = m_document->levelElements(1);
    // Stays null when the template has no level-1 block; buildRows() then returns no text either,
    // so writeContent() gets a null mark and empty rows.
    QDomElement mark;
    if (!block.isEmpty()) {
        mark = content.createElement(QStringLiteral("POSITION-1"));
        block.first().parentNode().insertBefore(mark, block.first());
        // Removal only detaches the elements: QDom nodes are reference-counted handles, so the
        // block can still be cloned for the rows.
        for (QDomElement element : block)
            element.parentNode().removeChild(element);
    }

    // The rows are written as text right after they are filled: the header fill never sees them, and no
    // row's tree outlives its own expansion.
    const QByteArray rows = buildRows();
    fillHeaderValues(body);
    if (!m_document->writeContent(mark, rows))
        return false;
    replaceVarsInStylesFile();
    m_sed->close();
    logProgress(QStringLiteral("Merge Files"));
    // Packing comes last because the content, the changed styles, the pictures and the manifest
    // entries all have to be in the unpacked folder by then.
    return m_document->pack(work, m_exchangeFolder + QLatin1Char('/') + m_outputName);
}

// Each row gets a fresh clone of the block under a temporary root, which is expanded, filled and
// turned into text before the next row is read. Memory therefore holds one expanded row tree at a
// time, plus the growing text.
QByteArray ReportGenerator::buildRows()
{
    QDomDocument &content = m_document->content();
    QByteArray rows;
    QString row;
    const QList<QDomElement> block = m_document->levelElements(1);
    m_sed->readHeader(m_documentKind);
    while (m_sed->readNextRow(m_documentKind)) {
        if (block.isEmpty())
            continue;
        // The root is never attached to the document, and only its children are serialised, so its
        // tag does not reach the output.
        QDomElement root = content.createElement(rowRootTag);
        for (const QDomElement &element : block)
            root.appendChild(element.cloneNode(true));
        expandRowBlocks(m_sed->currentRow, 0, 0, 0, root);
        row.clear();
        for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling())
            DomSerializer::append(node, row);
        rows += row.toUtf8();
    }
    // The header is read again behind the last row; generate() looks up the header values after
    // this call.
    m_sed->readHeader(m_documentKind);
    return rows;
}

// In a spreadsheet only table rows take part in the expansion; in a text document every element
// does.
bool ReportGenerator::isBlockElement(const QDomNode &node) const
{
    if (!node.isElement())
        return false;
    return !m_document->isSpreadsheet() || node.toElement().tagName() == QLatin1String("table:table-row");
}

// Walks the children of root once, tracking the current level and the sub-row numbers b, c and d
// within data row a. Example: data row 2 has three level-2 sub-rows. The block's first element
// sets b to 1 and is filled with prefix "2_1"; at its end marker two copies are inserted, which
// the same walk reaches as "2_2" and "2_3". Behind each end marker the level drops back by one, so
// a following level-1 element has prefix "2" again.
void ReportGenerator::expandRowBlocks(int a, int b, int c, int d, QDomElement root)
{
    int level = 1;
    int depth = 0;
    // Copies inserted behind a child are walked as they come.
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!isBlockElement(child))
            continue;
        // Taken before the fill, so the marker tests below see the template's text and not data
        // that happens to look like a marker.
        const QString text = child.toElement().text();
        if (text.contains(PlaceholderText::startMarker(2))) {
            level = 2;
            ++b;
            // Deeper counters restart with each sub-row, so every level-2 sub-row numbers its
            // level-3 blocks from 1 and inserts its own number of copies.
            c = 0;
            d = 0;
        }
        if (text.contains(PlaceholderText::startMarker(3))) {
            level = 3;
            ++c;
            d = 0;
        }
        if (text.contains(PlaceholderText::startMarker(4))) {
            level = 4;
            ++d;
        }

        QString prefix;
        if (level == 4 && d > 0)
            prefix = joined({a, b, c, d});
        else if (level == 3 && c > 0)
            prefix = joined({a, b, c});
        else if (level == 2 && b > 0)
            prefix = joined({a, b});
        else if (level == 1 && a > 0)
            prefix = QString::number(a);
        // The depth is carried from child to child because a block may open in one element and
        // close in a later one.
        depth = fillRowValues(prefix, depth, level, child);

        // The first sub-row is the block itself; at its end the copies for the others follow it.
        auto insertCopies = [&](int blockLevel, int count) {
            // Moving this position along with each insertion keeps the copies in order. A count of
            // 3 adds two copies, 0 or 1 adds none. The elements must be cloned, as inserting the
            // listed ones would move them.
            QDomNode after = child;
            for (int copy = 1; copy < count; ++copy) {
                for (const QDomElement &element : m_document->levelElements(blockLevel))
                    after = root.insertAfter(element.cloneNode(true), after);
            }
        };
        // Only the first sub-row inserts copies. The copies carry the same end marker, so without
        // the test on b each would insert further copies and the walk would not end.
        if (text.contains(PlaceholderText::endMarker(2))) {
            if (b == 1)
                insertCopies(2, m_sed->maxIndex(a, 0, 0));
            c = 0;
            d = 0;
            level = 1;
        }
        if (text.contains(PlaceholderText::endMarker(3))) {
            if (c == 1)
                insertCopies(3, m_sed->maxIndex(a, b, 0));
            d = 0;
            level = 2;
        }
        if (text.contains(PlaceholderText::endMarker(deepestRepeatedLevel))) {
            if (d == 1)
                insertCopies(deepestRepeatedLevel, m_sed->maxIndex(a, b, c));
            level = 3;
        }
    }
    // The markers can go only now, since the walk needs them to find levels and depths.
    removeMarkersBelow(root);
}

// Fills the texts below element in document order and returns the depth reached. Only markers of
// the given level change the depth, and a text is filled only while the depth equals the level: at
// level 2 a depth of 1 must first be raised by "[P2[", and texts behind "]P2]" are left alone.
int ReportGenerator::fillRowValues(const QString &prefix, int depth, int level, QDomNode element)
{
    const QString &start = PlaceholderText::startMarker(level);
    const QString &end = PlaceholderText::endMarker(level);
    for (QDomNode node = element.firstChild(); !node.isNull();) {
        // Nodes a step puts behind this one (line breaks) are no texts of the template.
        const QDomNode next = node.nextSibling();
        if (node.hasChildNodes())
            depth = fillRowValues(prefix, depth, level, node);
        if (node.isElement() && node.toElement().tagName() == QLatin1String("draw:frame")) {
            insertDataPicture(node.toElement(), prefix);
        } else if (node.isText()) {
            const QString value = node.nodeValue();
            // A marker counts only as the whole text of its node; "[P1[ @NAME" in one node leaves
            // the depth as it is.
            if (value == start)
                ++depth;
            else if (value == end)
                --depth;
            else if (depth == level)
                fillRowText(node.toText(), prefix);
        }
        node = next;
    }
    return depth;
}

// Replaces placeholders from the last to the first. Filled values move into tail, which is not
// searched again, so data containing "@NAME" stays as it is. With prefix "2_1" the placeholder
// "@NET" is looked up as "@2_1NET".
void ReportGenerator::fillRowText(QDomText node, const QString &prefix)
{
    QString text = node.nodeValue();
    QString tail;
    qsizetype start = 0;
    qsizetype length = 0;
    while (PlaceholderText::findLast(text, &start, &length)) {
        const QString key = QLatin1Char('@') + prefix + text.mid(start + 1, length - 1);
        tail = m_sed->rowValues.value(key) + text.mid(start + length) + tail;
        text.truncate(start);
        node.setNodeValue(text + tail);
        const QString format = m_sed->rowFormats.value(key);
        if (!format.isEmpty()) {
            // From the text up to its paragraph and on to the cell, for a text standing directly
            // in the paragraph.
            const QDomNode cell = node.parentNode().parentNode();
            if (cell.isElement())
                m_cellStyles->apply(cell.toElement(), format);
        }
    }
    // Runs once on the complete text, also when it held no placeholder, so a number written in the
    // template is typed as well.
    applyEndingRules(node, text + tail);
}

// Fills a tree in place, for the content document and for styles.xml alike. The scheme is that of
// fillRowText(), but the key is the placeholder as written, without an index.
void ReportGenerator::fillHeaderValues(QDomNode node)
{
    for (QDomNode child = node.firstChild(); !child.isNull();) {
        // Taken before the fill, because insertDiagram() may swap child, as the paragraph, for a
        // frame, and applyEndingRules() may add nodes behind it that must not be searched.
        const QDomNode next = child.nextSibling();
        if (child.hasChildNodes())
            fillHeaderValues(child);
        // Comments and processing instructions are no text of the document.
        if (!child.isText()) {
            child = next;
            continue;
        }
        QString text = child.nodeValue();
        QString tail;
        qsizetype start = 0;
        qsizetype length = 0;
        while (PlaceholderText::findLast(text, &start, &length)) {
            const QString key = text.mid(start, length);
            tail = m_sed->headerValues.value(key) + text.mid(start + length) + tail;
            text.truncate(start);
            // When no diagram could be inserted, the placeholder is filled with its header value
            // like any other.
            if (key.contains(diagramMark) && insertDiagram(child, key)) {
                // The paragraph around this node has left the tree: its other nodes are done with.
                return;
            }
            child.setNodeValue(text + tail);
        }
        applyEndingRules(child, text + tail);
        child = next;
    }
}

// Takes the complete filled text, full, and either types the cell around it as a number or splits
// the text at its line-break markers. A text with a marker is not typed.
void ReportGenerator::applyEndingRules(QDomNode text, const QString &full)
{
    if (!full.contains(lineBreakMarker)) {
        if (m_document->isSpreadsheet() && SedParser::isNumber(full)) {
            QDomElement cell = text.parentNode().parentNode().toElement();
            if (!cell.isNull()) {
                cell.setAttribute(QStringLiteral("office:value-type"), QStringLiteral("float"));
                cell.setAttribute(QStringLiteral("calcext:value-type"), QStringLiteral("float"));
                // The attribute needs a decimal point without grouping, so "1.234,5" is stored as
                // "1234.5" while the visible text keeps its notation.
                cell.setAttribute(QStringLiteral("office:value"), plainNumber(full));
            }
        }
        return;
    }
    qDebug() << "LINEBRK";
    // The text may belong to styles.xml instead of the content document, so the new nodes are
    // created by its own document.
    QDomDocument document = text.ownerDocument();
    const QStringList parts = full.split(lineBreakMarker);
    // "a<line-break>b" leaves "a" in the existing node, followed by a break element and a new node
    // with "b". An empty part still gets its node, so two markers in a row give two breaks.
    text.setNodeValue(parts.first());
    QDomNode parent = text.parentNode();
    QDomNode after = text;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        after = parent.insertAfter(document.createElement(QStringLiteral("text:line-break")), after);
        after = parent.insertAfter(document.createTextNode(parts.at(i)), after);
    }
}

void ReportGenerator::replaceVarsInStylesFile()
{
    const QString path = m_document->extractedFolder() + QStringLiteral("/styles.xml");
    QDomDocument styles;
    QString error;
    if (!XmlDomReader::readFile(path, &styles, &error)) {
        // A styles file this job cannot read stays as the template has it.
        qDebug() << "replaceVarsInStylesFile: failed to open" << error;
        return;
    }
    fillHeaderValues(styles.documentElement());
    // QSaveFile replaces the old file only in commit(), so a failed write leaves the previous
    // styles.xml in place.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(DomSerializer::document(styles));
        file.commit();
    }
}

// Ends in one of three ways: the frame stays as it is when the data resolves to no picture, it is
// removed when the picture cannot be used, or its images are linked to the packed file and it
// takes that picture's size.
void ReportGenerator::insertDataPicture(QDomElement frame, const QString &prefix)
{
    const QStringList picture = m_sed->resolvePicture(frame, prefix);
    if (picture.size() < 2)
        return;
    // A relative path names a file the program sent into the exchange folder.
    QString path = picture.at(1);
    if (!path.isEmpty() && QFileInfo(path).isRelative())
        path = m_exchangeFolder + QLatin1Char('/') + path;
    // The programs deliver their pictures into the exchange folder first; a picture from anywhere else
    // would carry a file of the user's into a document the program can fetch.
    QSize size;
    QString packagePath;
    const QString canonicalPath = NYX::canonicalPathInside(path, m_exchangeFolder);
    // An empty canonical path for an existing file means that it lies elsewhere; packagePath then
    // stays empty and the frame is removed below.
    if (canonicalPath.isEmpty() && QFileInfo::exists(path)) {
        qDebug("Report picture '%s' does not lie in the exchange folder: its frame is left out",
               qUtf8Printable(picture.at(1)));
    } else {
        packagePath = m_pictures->add(path, canonicalPath, &size); // a missing file is left out there
    }
    if (packagePath.isEmpty()) {
        // The caller, fillRowValues(), already holds the next sibling, so its walk survives the
        // removal.
        frame.parentNode().removeChild(frame);
        return;
    }
    for (QDomElement image = frame.firstChildElement(QStringLiteral("draw:image")); !image.isNull();
         image = image.nextSiblingElement(QStringLiteral("draw:image"))) {
        image.setAttribute(QStringLiteral("xlink:href"), packagePath);
    }
    // 600 pixels to the inch.
    const auto centimetres = [](int pixels) {
        // 1200 pixels give "5.08 cm". Six significant digits hide the float rounding, and
        // QString::number() writes a point in every locale.
        return QString::number(float(pixels) * 2.54f / 600.0f, 'g', 6) + QStringLiteral(" cm");
    };
    frame.setAttribute(QStringLiteral("svg:height"), centimetres(size.height()));
    frame.setAttribute(QStringLiteral("svg:width"), centimetres(size.width()));
}

// Collects the diagram's data by reading through all data rows again. A key that names neither
// kind returns empty data with Kind::None.
ReportDiagram ReportGenerator::readDiagram(const QString &key) const
{
    ReportDiagram diagram;
    if (key.contains(QLatin1String("DIAG_BAR")))
        diagram.kind = ReportDiagram::Kind::Bar;
    else if (key.contains(QLatin1String("DIAG_PIE")))
        diagram.kind = ReportDiagram::Kind::Pie;
    if (diagram.kind == ReportDiagram::Kind::None)
        return diagram;

    // The meaning of a field is its position: category or slice label, first series name, its value,
    // second series name, its value.
    const QStringList names = m_document->diagramFieldNames();
    // A parser of its own leaves the position and values of m_sed alone, which the header fill is
    // still using.
    SedParser rows(m_workDir->path(), m_dataName);
    while (rows.readNextRow(m_documentKind)) {
        // Row 3 and the field name "MONTH" give the key "@3MONTH". A position beyond the list
        // yields an empty name instead of failing.
        const auto value = [&](int position) {
            return rows.rowValues.value(QLatin1Char('@') + QString::number(rows.currentRow) +
                                        names.value(position));
        };
        if (diagram.kind == ReportDiagram::Kind::Pie) {
            diagram.sliceLabels.append(value(0));
            diagram.sliceValues.append(value(1));
            continue;
        }
        // The values "1.200,50" and "800" become "1200.50|800"; with only three fields the text
        // ends in "|". Fields from the sixth on are ignored.
        QString row;
        for (int position = 0; position < names.size(); ++position) {
            if (position == 0)
                diagram.categories.append(value(0));
            else if (position == 1 || position == 3)
                diagram.seriesNames.append(value(position));
            else if (position == 2)
                row += plainNumber(value(2)) + QLatin1Char('|');
            else if (position == 4)
                row += plainNumber(value(4));
        }
        diagram.rows.append(row);
    }
    rows.close();
    return diagram;
}

// Renders first and touches the manifest and the tree only on success, so after false the caller
// can still fill the text node. After true that node is detached together with its parent.
bool ReportGenerator::insertDiagram(QDomNode text, const QString &key)
{
    const QString pictureName = m_pictures->reserve(diagramPicture);
    if (!DiagramRendererLink::render(readDiagram(key), m_document->extractedFolder(), pictureName))
        return false;
    const QString packagePath = ReportPictures::folderName() + QLatin1Char('/') + pictureName;
    m_document->addManifestEntry(QStringLiteral("image/jpeg"), packagePath);

    QDomDocument document = text.ownerDocument();
    QDomElement frame = OdfDocument::pictureFrame(document, QStringLiteral("Diagram"), packagePath);
    frame.setAttribute(QStringLiteral("svg:width"), QStringLiteral("211.60mm"));
    frame.setAttribute(QStringLiteral("svg:height"), QStringLiteral("158.60mm"));
    // The frame takes the place of the paragraph that holds the placeholder.
    QDomNode paragraph = text.parentNode();
    paragraph.parentNode().replaceChild(frame, paragraph);
    return true;
}
