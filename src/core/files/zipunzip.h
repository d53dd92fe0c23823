#pragma once

#include <QObject>
#include <QString>

// Zip archives of OpenDocument packages and of the legacy patcher's package.
class ZipUnzip : public QObject
{
    Q_OBJECT
public:
    // Unpacks folder/archiveName into destination (the legacy patcher's form, with more debug lines).
    bool unzipArchiv(const QString &folder, const QString &archiveName, const QString &destination);
    // The quiet form, for report templates.
    bool unzip(const QString &folder, const QString &archiveName, const QString &destination);

    // Packs the folder folder/documentFolderName into folder/<file name of archiveFile> as an
    // OpenDocument package: "mimetype" first and stored, everything else deflated with UTF-8 names.
    bool zipArchiv(const QString &folder, const QString &documentFolderName, const QString &archiveFile);

    // Whether an entry name stays inside the destination: no "..", no leading "/", no drive, no "\".
    static bool isSafeEntryName(const QString &name);

    // Bounds of an unpack: the bytes all entries inflate to, and how many times its compressed size one
    // entry may inflate to once it has passed ratioFreeBytes. An archive past one is refused (a template
    // that inflates to gigabytes is no template); what was written of the entry is removed.
    static constexpr qint64 maxUnpackedBytes = qint64(1) << 30;
    static constexpr qint64 maxInflationRatio = 200;
    static constexpr qint64 ratioFreeBytes = qint64(1) << 20;

    static constexpr char excludedFileName[] = "MERL_Template.ods";
    static constexpr char mimetypeFileName[] = "mimetype";

private:
    enum class Form { Patcher, Quiet };
    bool extract(const QString &folder, const QString &archiveName, const QString &destination, Form form);
};
