#pragma once

#include <QHash>
#include <QSet>
#include <QSize>
#include <QString>

class OdfDocument;

// The pictures a report job adds to its package folder "Pictures/": each under a name of its own (a second
// logo.png from another folder becomes logo_2.png), listed once in the manifest with the media type its
// content has. The same source file added twice is one picture.
class ReportPictures
{
public:
    explicit ReportPictures(OdfDocument &document);

    // Copies the picture at sourcePath into the package; its package path ("Pictures/" + name) and its size
    // in pixels. canonicalPath is sourcePath resolved (empty: the file does not exist); it tells the same
    // file added twice. An empty path when the file is no readable picture: nothing is added then.
    QString add(const QString &sourcePath, const QString &canonicalPath, QSize *size);

    // A free name in "Pictures/" for a picture the job writes itself (the folder is created).
    QString reserve(const QString &preferredName);

    static QString folderName() { return QStringLiteral("Pictures"); }

private:
    QString folder() const;
    void scanExisting();

    OdfDocument &m_document;
    bool m_scanned = false;
    QSet<QString> m_used;
    QHash<QString, QString> m_bySource;
};
