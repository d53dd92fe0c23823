/*
 * Builds the XML parts of small OpenDocument packages as UTF-8 bytes and packs them into zip
 * files, or reads such files back. Each part builder puts the shared namespace declarations on its
 * root element, except the manifest, which has its own. writeTemplate() collects the parts,
 * derives the manifest from their names and hands the ordered list to write(). The functions share
 * no state: each call opens and closes its own archive or file.
 */
#include "odfpackage.h"

#include <QFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace OdfPackage {

// The result is a run of attributes to be placed inside a start tag. It ends with office:version,
// so a root element that uses it must not set the version again.
QString namespaces()
{
    return QStringLiteral(
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
        "office:version=\"1.3\"");
}

QByteArray spreadsheetContent(const QList<QStringList> &rows)
{
    QString body;
    for (const QStringList &row : rows) {
        body += QStringLiteral("<table:table-row>");
        for (const QString &cell : row) {
            // The arg() call belongs to the second branch only. Cell texts are escaped, so "a<b"
            // arrives as text and not as markup.
            body += cell.isEmpty()
                        ? QStringLiteral("<table:table-cell table:style-name=\"ce3\"/>")
                        : QStringLiteral("<table:table-cell table:style-name=\"ce3\" "
                                         "office:value-type=\"string\" calcext:value-type=\"string\">"
                                         "<text:p>%1</text:p></table:table-cell>")
                              .arg(cell.toHtmlEscaped());
        }
        body += QStringLiteral("</table:table-row>");
    }
    // Both values go in through one arg() call, which replaces the markers in a single pass: a
    // cell text such as "%1" stays as it is. Chained calls would replace it.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<office:document-content %1><office:automatic-styles>"
                          "<style:style style:name=\"ce3\" style:family=\"table-cell\">"
                          "<style:table-cell-properties fo:border=\"none\"/></style:style>"
                          "</office:automatic-styles><office:body><office:spreadsheet>"
                          "<table:table table:name=\"Tabelle1\"><table:table-column/>%2</table:table>"
                          "</office:spreadsheet></office:body></office:document-content>")
        .arg(namespaces(), body)
        .toUtf8();
}

// The body is inserted unescaped, so the caller has to pass well-formed XML with its texts already
// escaped. It may use the prefixes declared on the root.
QByteArray textContent(const QString &bodyXml)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<office:document-content %1><office:automatic-styles/><office:body><office:text>"
                          "%2</office:text></office:body></office:document-content>")
        .arg(namespaces(), bodyXml)
        .toUtf8();
}

// The given XML goes unescaped into the master styles; the default argument leaves that element
// empty.
QByteArray styles(const QString &masterXml)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<office:document-styles %1><office:styles/><office:master-styles>%2"
                          "</office:master-styles></office:document-styles>")
        .arg(namespaces(), masterXml)
        .toUtf8();
}

// Unlike the bodies of content and styles, the description is plain text and gets escaped here.
QByteArray meta(const QString &description)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<office:document-meta %1><office:meta><dc:description>%2</dc:description>"
                          "</office:meta></office:document-meta>")
        .arg(namespaces(), description.toHtmlEscaped())
        .toUtf8();
}

QByteArray manifest(const QString &mediaType, const QStringList &extraPaths)
{
    // The entry for "/" stands for the package as a whole and carries its media type.
    QString entries = QStringLiteral("<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
                                     "manifest:media-type=\"%1\"/>")
                          .arg(mediaType);
    // Content and styles are listed whether or not the package has them, and extra paths are
    // declared as text/xml whatever they hold.
    for (const QString &path :
         QStringList{QStringLiteral("content.xml"), QStringLiteral("styles.xml")} + extraPaths)
        entries += QStringLiteral(
                       "<manifest:file-entry manifest:full-path=\"%1\" manifest:media-type=\"text/xml\"/>")
                       .arg(path);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
               "manifest:version=\"1.3\">%1</manifest:manifest>")
        .arg(entries)
        .toUtf8();
}

// For the tag "a", two levels and "x" the result is <a level="1"><a level="2">x</a></a>. With zero
// levels only the inner XML remains.
QString nested(const QString &tag, int levels, const QString &inner)
{
    QString text;
    for (int level = 1; level <= levels; ++level)
        text += QStringLiteral("<%1 level=\"%2\">").arg(tag).arg(level);
    return text + inner + QStringLiteral("</%1>").arg(tag).repeated(levels);
}

bool write(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    QuaZip zip(path);
    // Set before any entry is added, since it decides how the entry names are encoded.
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &[name, content] : entries) {
        QuaZipFile file(&zip);
        // OpenDocument wants the mimetype entry uncompressed, so that the type can be read from
        // the raw bytes. Method 0 means stored.
        const bool stored = name == QLatin1String("mimetype");
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, stored ? 0 : Z_DEFLATED))
            return false;
        file.write(content);
        // An archive can have only one entry open for writing, so each is finished before the next
        // one starts.
        file.close();
    }
    // Closing writes the central directory, without which the zip is unreadable. Its error can
    // therefore be asked for only afterwards.
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

bool writeTemplate(const QString &path, const QByteArray &content, bool spreadsheet,
                   const QList<QPair<QString, QByteArray>> &extra)
{
    const QString mediaType = spreadsheet ? QStringLiteral("application/vnd.oasis.opendocument.spreadsheet")
                                          : QStringLiteral("application/vnd.oasis.opendocument.text");
    QStringList extraPaths;
    for (const auto &entry : extra)
        extraPaths.append(entry.first);
    // The order matters: OpenDocument expects mimetype as the first entry. Extra entries are added
    // and do not replace these, so they should not be called content.xml or styles.xml.
    QList<QPair<QString, QByteArray>> entries{{QStringLiteral("mimetype"), mediaType.toUtf8()},
                                              {QStringLiteral("content.xml"), content},
                                              {QStringLiteral("styles.xml"), styles()}};
    entries += extra;
    entries.append({QStringLiteral("META-INF/manifest.xml"), manifest(mediaType, extraPaths)});
    return write(path, entries);
}

// The map sorts by name and so loses the order within the archive; entryNames() keeps it.
QMap<QString, QByteArray> read(const QString &path)
{
    QMap<QString, QByteArray> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        // Opens whichever entry the archive currently stands on, so the loop must move the archive
        // on between files. An entry that cannot be opened is left out of the result.
        QuaZipFile file(&zip);
        if (file.open(QIODevice::ReadOnly))
            entries.insert(zip.getCurrentFileName(), file.readAll());
    }
    return entries;
}

QStringList entryNames(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    return zip.getFileNameList();
}

bool writeLines(const QString &path, const QStringList &lines)
{
    // Opened without the text flag, so the line feeds stay single bytes on Windows too. An
    // existing file is replaced.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines)
        file.write(line.toUtf8() + '\n');
    return true;
}

} // namespace OdfPackage
