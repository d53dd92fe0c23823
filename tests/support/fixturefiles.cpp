/*
 * Loads test data from the folder compiled in as NYX_TEST_FIXTURES_DIR. The text reader turns a
 * missing file into an empty string, while the document readers abort through qFatal, so their
 * callers need no null check.
 */
#include "fixturefiles.h"

#include <QFile>

QString fixtureFileText(const QString &relativePath)
{
    QFile file(QStringLiteral(NYX_TEST_FIXTURES_DIR "/") + relativePath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QDomDocument documentFromText(const QString &text)
{
    QDomDocument document;
    if (!document.setContent(text))
        qFatal("test document does not parse");
    return document;
}

QDomDocument fixtureDocument(const QString &relativePath)
{
    QFile file(QStringLiteral(NYX_TEST_FIXTURES_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relativePath));
    return documentFromText(QString::fromUtf8(file.readAll()));
}
