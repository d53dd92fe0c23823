/*
 * Carries an OpenDocument template from its archive to a finished document. extract unpacks it,
 * loadContent parses content.xml into m_content, the block and barcode methods work on DOM nodes,
 * writeContent saves the tree with the generated rows in it, and pack zips the folder and moves
 * the result to its target. Folder and archive names derive from the template's file name.
 * writeContent and convertBarcodes use m_content, so loadContent has to come before them.
 */
#include "documents/report/odfdocument.h"

#include "core/files/zipunzip.h"
#include "documents/report/domserializer.h"
#include "documents/report/indentedxmltext.h"
#include "documents/report/logger.h"
#include "documents/report/placeholdertext.h"
#include "documents/report/xmldomreader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

const QLatin1String spreadsheetSuffix("ods");
const QLatin1String tableRowTag("table:table-row");
const QLatin1String manifestPath("/META-INF/manifest.xml");
const QLatin1String manifestRoot("manifest:manifest");
const QLatin1String barcodeMark("BARCODE_");

void logFailure(const QString &text)
{
    Logger::instance()->log(Logger::failure, text);
}

} // namespace

// The frame is created but not attached anywhere: the caller inserts it into the tree of the same
// document.
QDomElement OdfDocument::pictureFrame(QDomDocument &document, const QString &name, const QString &link)
{
    QDomElement frame = document.createElement(QStringLiteral("draw:frame"));
    frame.setAttribute(QStringLiteral("text:anchor-type"), QStringLiteral("paragraph"));
    frame.setAttribute(QStringLiteral("draw:name"), name);
    frame.setAttribute(QStringLiteral("draw:z-index"), QStringLiteral("0"));
    QDomElement image = document.createElement(QStringLiteral("draw:image"));
    image.setAttribute(QStringLiteral("xlink:actuate"), QStringLiteral("onLoad"));
    image.setAttribute(QStringLiteral("xlink:show"), QStringLiteral("embed"));
    image.setAttribute(QStringLiteral("xlink:type"), QStringLiteral("simple"));
    image.setAttribute(QStringLiteral("xlink:href"), link);
    frame.appendChild(image);
    return frame;
}

OdfDocument::OdfDocument(const QString &workingDirectory, const QString &templateFileName)
    : m_workingDirectory(workingDirectory)
    , m_templateFileName(templateFileName)
{
}

QString OdfDocument::baseName() const
{
    return m_templateFileName.section(QLatin1Char('.'), 0, 0);
}

// The base name stops at the first dot and the suffix starts after the last, so "rep.12.ods" gives
// "rep.ods".
QString OdfDocument::archiveName() const
{
    return baseName() + QLatin1Char('.') + QFileInfo(m_templateFileName).suffix();
}

// Takes all that follows the first dot: "rep.ods" gives "ods". A name without a dot gives an empty
// suffix and so does not count as a spreadsheet.
QString OdfDocument::templateSuffix() const
{
    const qsizetype dot = m_templateFileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : m_templateFileName.mid(dot + 1);
}

bool OdfDocument::isSpreadsheet() const
{
    return templateSuffix() == spreadsheetSuffix;
}

QString OdfDocument::extractedFolder() const
{
    return m_workingDirectory + QLatin1Char('/') + baseName();
}

// The target folder is built from the argument, whereas loadContent and writeContent go through
// extractedFolder; both must mean the same directory for the unpacked files to be found.
bool OdfDocument::extract(const QString &workingDirectory)
{
    ZipUnzip zip;
    return zip.unzip(workingDirectory, archiveName(), workingDirectory + QLatin1Char('/') + baseName());
}

bool OdfDocument::loadContent()
{
    const QString path = QDir::toNativeSeparators(extractedFolder() + QStringLiteral("/content.xml"));
    if (!QFileInfo::exists(path)) {
        logFailure(QStringLiteral("file doesnt exists."));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logFailure(QStringLiteral("Cannot open content xml"));
        return false;
    }
    QString error;
    if (!XmlDomReader::read(file.readAll(), &m_content, &error)) {
        logFailure(QStringLiteral("Failed to setContent! %1").arg(error));
        return false;
    }
    return true;
}

// rows replaces mark in the output and is written as it is, so it must already be escaped XML in
// UTF-8. mark has to be an element of m_content: otherwise the second part is empty and the rows
// would follow the root's end tag. The tree in memory is not changed.
bool OdfDocument::writeContent(const QDomNode &mark, const QByteArray &rows)
{
    QSaveFile file(extractedFolder() + QStringLiteral("/content.xml"));
    if (!file.open(QIODevice::WriteOnly)) {
        logFailure(QStringLiteral("Cannot write content.xml: %1").arg(file.errorString()));
        return false;
    }
    const auto [before, after] = DomSerializer::documentAround(m_content, mark);
    file.write(before);
    file.write(rows);
    file.write(after);
    // The writes above need no checks of their own, since QSaveFile remembers a failed write and
    // commit then returns false, leaving the former content.xml in place.
    if (!file.commit()) {
        logFailure(QStringLiteral("Cannot write content.xml: %1").arg(file.errorString()));
        return false;
    }
    return true;
}

// Returns nothing to the caller: a manifest that cannot be read, has another root or already lists
// the path is left as it is.
void OdfDocument::addManifestEntry(const QString &mediaType, const QString &fullPath)
{
    const QString path = extractedFolder() + manifestPath;
    QDomDocument manifest;
    if (!XmlDomReader::readFile(path, &manifest)) {
        qDebug() << "cannot open manifest file.";
        return;
    }
    QDomElement root = manifest.documentElement();
    if (root.tagName() != manifestRoot)
        return;
    // Keeps one entry per full path, so adding the same picture again does not list it twice.
    for (QDomElement entry = root.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        if (entry.attribute(QStringLiteral("manifest:full-path")) == fullPath)
            return;
    }
    QDomElement entry = manifest.createElement(QStringLiteral("manifest:file-entry"));
    entry.setAttribute(QStringLiteral("manifest:media-type"), mediaType);
    entry.setAttribute(QStringLiteral("manifest:full-path"), fullPath);
    root.appendChild(entry);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(DomSerializer::document(manifest));
        file.commit();
    }
}

bool OdfDocument::pack(const QString &workingDirectory, const QString &target)
{
    Logger::instance()->log(Logger::progress, QStringLiteral("Packing document."));
    Logger::instance()->log(Logger::progress, QStringLiteral("Destination file %1").arg(target));

    // A name of the job's own that no template, data file or package folder can have.
    QTemporaryFile archive(workingDirectory + QStringLiteral("/packed_XXXXXX.zip"));
    // With automatic removal off, each failure after a successful open has to delete the archive
    // itself, as the two branches below do.
    archive.setAutoRemove(false);
    if (!archive.open()) {
        logFailure(QStringLiteral("Failed to pack document. ABORT!"));
        return false;
    }
    const QString archivePath = archive.fileName();
    // The object serves to reserve a unique name; its handle is closed before the path goes to
    // zipArchiv.
    archive.close();

    ZipUnzip zip;
    if (!zip.zipArchiv(workingDirectory, baseName(), archivePath)) {
        QFile::remove(archivePath);
        logFailure(QStringLiteral("Failed to pack document. ABORT!"));
        return false;
    }
    std::error_code error;
    // Replaces an existing target, which QFile::rename would refuse to do. Source and target must
    // be on the same file system, or the call reports an error. Passing UTF-16 keeps names with
    // non-ASCII characters intact.
    std::filesystem::rename(std::filesystem::path(archivePath.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error) {
        QFile::remove(archivePath);
        logFailure(
            QStringLiteral("Failed to replace %1: %2").arg(target, QString::fromStdString(error.message())));
        return false;
    }
    return true;
}

// In a spreadsheet a marker counts by the row that holds it; in other documents by its paragraph
// or span.
bool OdfDocument::isMarkerElement(const QDomElement &element) const
{
    const QString tag = element.tagName();
    if (isSpreadsheet())
        return tag.contains(tableRowTag);
    return tag == QLatin1String("text:p") || tag == QLatin1String("text:span");
}

bool OdfDocument::isCollectedElement(const QDomElement &element) const
{
    return !isSpreadsheet() || element.tagName().contains(tableRowTag);
}

// Gathers the sibling elements from a start marker to its end marker, both included, then searches
// inside each child. For paragraphs p1 (start), p2 and p3 (end) the level receives all three. The
// open flags belong to one call, so a block is tracked among the children of one parent and a
// block left open ends with them.
void OdfDocument::collectLevelBlocks(const QDomElement &element)
{
    bool open[levelCount] = {};
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const bool marker = isMarkerElement(child);
        // text() includes the text of nested elements, so a marker inside a span also makes the
        // surrounding paragraph a marker.
        const QString text = marker ? child.text() : QString();
        if (marker) {
            // Only the first block of level 1 is taken: once the list has an element, later start
            // markers are ignored, including the same marker met again in a nested span. Deeper
            // levels have no such limit.
            if (text.contains(PlaceholderText::startMarker(1)) && m_levels[0].isEmpty())
                open[0] = true;
            for (int level = 2; level <= levelCount; ++level) {
                if (text.contains(PlaceholderText::startMarker(level)))
                    open[level - 1] = true;
            }
        }
        if (isCollectedElement(child)) {
            for (int level = 0; level < levelCount; ++level) {
                if (open[level])
                    m_levels[level].append(child);
            }
        }
        // Closing comes after the append, so the element with the end marker still belongs to the
        // block, and a block that starts and ends in one element is collected too.
        if (marker) {
            for (int level = 1; level <= levelCount; ++level) {
                if (text.contains(PlaceholderText::endMarker(level)))
                    open[level - 1] = false;
            }
        }
        collectLevelBlocks(child);
    }
}

// Levels count from 1 while the array counts from 0; a level out of range gives an empty list.
QList<QDomElement> OdfDocument::levelElements(int level) const
{
    if (level < 1 || level > levelCount)
        return {};
    return m_levels[level - 1];
}

void OdfDocument::convertBarcodes(QDomNode node)
{
    for (QDomNode child = node.firstChild(); !child.isNull();) {
        // Fetched before the replacement, because a replaced child is detached and no longer knows
        // its siblings.
        QDomNode next = child.nextSibling();
        if (child.isElement()) {
            convertBarcodes(child);
        } else if (child.isText() && child.nodeValue().contains(barcodeMark)) {
            const QString value = child.nodeValue();
            // The whole text of the node becomes the link of the picture, so the barcode's value
            // is still readable from the frame.
            QDomElement frame = pictureFrame(m_content, QStringLiteral("Barcode"), value);
            if (value.contains(QLatin1String("BARCODE_ISSN"))) {
                qDebug() << "BARCODE_ISSN ";
                frame.setAttribute(QStringLiteral("svg:height"), QStringLiteral("0.83 cm"));
                frame.setAttribute(QStringLiteral("svg:width"), QStringLiteral("5.19 cm"));
            }
            node.replaceChild(frame, child);
        }
        child = next;
    }
}

// Reads content.xml from disk, so changes to m_content are not seen until writeContent has saved
// them. Names come right to left within a line, and repeated names are kept.
QStringList OdfDocument::diagramFieldNames() const
{
    QStringList names;
    int startLines = 0;
    for (const QString &line : IndentedXmlText::lines(extractedFolder() + QStringLiteral("/content.xml"))) {
        if (line.contains(PlaceholderText::startMarker(1)))
            ++startLines;
        if (startLines >= 2 && line.contains(QLatin1Char('@')))
            names += IndentedXmlText::placeholderNamesFromRight(line);
    }
    return names;
}
