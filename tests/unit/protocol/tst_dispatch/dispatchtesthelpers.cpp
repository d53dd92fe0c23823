/*
 * Gives the suites file fixtures, the text of frontcall commands and a strict reading of the
 * replies. A fixture that cannot be set up ends the whole run through qFatal, while an unreadable
 * file or a malformed reply comes back as a value that the test's own comparison then shows.
 */
#include "dispatchtests.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

namespace DispatchTest {

// The folder is emptied first so that nothing from an earlier run is found in it. The current
// folder changes for the whole process, not just for the calling test.
QString enterFreshWorkingFolder(const QString &name)
{
    const QString path = QDir::homePath() + QStringLiteral("/work-") + name;
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path) || !QDir::setCurrent(path)) {
        qFatal("cannot enter working folder %s", qPrintable(path));
    }
    return path;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write fixture %s", qPrintable(path));
    }
}

// A missing file and an empty one both give an empty array.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The values of a frontcall reply; a marker value for anything but one TRIGGERED line with ID -123 that
// holds one SVS of SV elements. Read with a stream reader, which keeps values of white space only.
QStringList replyValues(const QString &reply)
{
    const QStringList broken{QStringLiteral("<broken>")};
    if (reply.contains(u'\n') || reply.contains(u'\r')) {
        return broken;
    }
    QXmlStreamReader reader(reply);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("TRIGGERED") ||
        reader.attributes().size() != 1 ||
        reader.attributes().value(QLatin1String("ID")) != QLatin1String("-123")) {
        return broken;
    }
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("SVS")) {
        return broken;
    }
    QStringList values;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("SV")) {
            return broken;
        }
        // readElementText() leaves the reader at </SV>, so the loop goes on with the next sibling.
        // An element nested in an SV raises a reader error, which the last line turns into the
        // marker.
        values.append(reader.readElementText());
    }
    // Reading on to the end lets malformed text behind the values surface as a reader error.
    reader.readNext(); // </TRIGGERED>
    while (!reader.atEnd()) {
        reader.readNext();
    }
    return reader.hasError() ? broken : values;
}

QString internalFrontcall(const QString &name, int expect, const QStringList &parameters)
{
    QString list;
    // Escaping lets a parameter hold <, & or quotes and still arrive as plain text.
    for (const QString &parameter : parameters)
        list += QStringLiteral("<P>%1</P>").arg(parameter.toHtmlEscaped());
    return QStringLiteral(
               "<FRONTCALL MODULE=\"INTERNAL\" NAME=\"%1\" EXPECT=\"%2\"><PARAMS>%3</PARAMS></FRONTCALL>")
        .arg(name, QString::number(expect), list);
}

} // namespace DispatchTest
