#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The template check: which placeholders and how many block levels a template uses. Unpacks the
// template of the exchange folder into a folder of its own (removed afterwards) and writes the template
// info file into the exchange folder: "EBENEN:" and the level digits, then "0:" and each word of the
// document description, then depth ":" NAME for the placeholders of "content.xml" and "styles.xml".
class DocumentInfo : public QObject
{
    Q_OBJECT
public:
    DocumentInfo(const QString &exchangeFolder, const QString &documentFileName, const QString &infoFileName);

    // True when the template was unpacked and the info file written.
    bool analyze();

    int blockLevel = 0;
    QStringList descriptionNames;

    // The words beginning with "@" of the description line, each with the character that ended it.
    static QStringList descriptionWords(const QString &line);

private:
    void readDescription(const QString &folder);
    QStringList scanPlaceholders(const QString &path);

    QString m_exchangeFolder;
    QString m_documentFileName;
    QString m_infoFileName;
};
