#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The OpenDocument package of one report job: the template copy in the job's working directory, its
// unpacked folder (named after the template's base name), the content document being filled and the
// row blocks found in it.
class OdfDocument : public QObject
{
    Q_OBJECT
public:
    static constexpr int levelCount = 5;

    OdfDocument(const QString &workingDirectory, const QString &templateFileName);

    // The template's name up to its first "."; the unpacked folder has this name.
    QString baseName() const;
    // The base name and the last suffix of the template's name.
    QString archiveName() const;
    // The complete suffix of the template's name: "ods" (spreadsheet) or "odt" (text document).
    QString templateSuffix() const;
    bool isSpreadsheet() const;
    QString extractedFolder() const;

    bool extract(const QString &workingDirectory);

    // Reads "content.xml" of the unpacked folder keeping every text; false, with a failure line, when it
    // is missing or does not parse.
    bool loadContent();
    QDomDocument &content() { return m_content; }
    // Writes the content document back unindented, every text as it stands; the XML text rows stands in
    // place of the element mark.
    bool writeContent(const QDomNode &mark = QDomNode(), const QByteArray &rows = QByteArray());

    // Lists a file of the package in its manifest, once.
    void addManifestEntry(const QString &mediaType, const QString &fullPath);

    // Packs the unpacked folder inside the working directory and renames the archive over target (a full
    // path). False, with a failure line, when packing or the replacement fails; the target is then as it
    // was.
    bool pack(const QString &workingDirectory, const QString &target);

    // Row blocks: fills the level lists from the children of element and everything below it.
    void collectLevelBlocks(const QDomElement &element);
    QList<QDomElement> levelElements(int level) const;

    // Puts a picture frame in the place of every text that holds "BARCODE_" below node.
    void convertBarcodes(QDomNode node);

    // The placeholder names from the second line of the template's content that holds a level-1 start
    // marker on: the meaning of each diagram field is its position.
    QStringList diagramFieldNames() const;

    // A picture frame: "draw:frame" anchored to the paragraph, holding one embedded "draw:image" of link.
    static QDomElement pictureFrame(QDomDocument &document, const QString &name, const QString &link);

private:
    bool isMarkerElement(const QDomElement &element) const;
    bool isCollectedElement(const QDomElement &element) const;

    QString m_workingDirectory;
    QString m_templateFileName;
    QDomDocument m_content;
    QList<QDomElement> m_levels[levelCount];
};
