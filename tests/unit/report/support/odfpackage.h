#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// Small OpenDocument packages for the report tests, written and read with QuaZip.
namespace OdfPackage {

// The namespaces a LibreOffice document declares, for the root elements of content and styles.
QString namespaces();

// A spreadsheet content.xml: automatic styles (ce3 with cell properties), one table of the given rows;
// each row a list of cell texts ("" for an empty cell), every cell of style ce3.
QByteArray spreadsheetContent(const QList<QStringList> &rows);
// A text content.xml whose body is the given XML (paragraphs).
QByteArray textContent(const QString &bodyXml);
QByteArray styles(const QString &masterXml = QString());
QByteArray meta(const QString &description);
QByteArray manifest(const QString &mediaType, const QStringList &extraPaths = {});
// The inner XML inside levels elements of the tag, each one inside the one before. Each carries its level
// in an attribute, so that a deep document does not deflate beyond the inflation bound of an unpack.
QString nested(const QString &tag, int levels, const QString &inner = QString());

// Writes a zip of the entries, in the given order ("mimetype" stored, the rest deflated).
bool write(const QString &path, const QList<QPair<QString, QByteArray>> &entries);
// A spreadsheet or text template with content, styles and manifest.
bool writeTemplate(const QString &path, const QByteArray &content, bool spreadsheet,
                   const QList<QPair<QString, QByteArray>> &extra = {});

// The entries of a zip by name; empty when it cannot be read.
QMap<QString, QByteArray> read(const QString &path);
QStringList entryNames(const QString &path);

// Writes the lines (each ended by a line feed) as a UTF-8 data file.
bool writeLines(const QString &path, const QStringList &lines);

} // namespace OdfPackage
