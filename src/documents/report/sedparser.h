#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QDomElement;

// The reader of a report's substitution data file (UTF-8, one record per "@key%format/value@#", a record
// may span lines). Read in one pass: the header records, then one numbered row per call, then the trailer
// records. Row keys keep their row path (@3NAME, @3_2ITEM); header and trailer keys have none (@TITLE).
class SedParser : public QObject
{
    Q_OBJECT
public:
    SedParser(const QString &folder, const QString &fileName);

    // documentKind: "ods" for a spreadsheet, anything else for a text document.
    bool readHeader(const QString &documentKind);
    bool readNextRow(const QString &documentKind);
    void close();

    // The largest sub-row number one level below the row path first[_second[_third]] among the row keys;
    // 0 when there is none.
    int maxIndex(int first, int second, int third) const;

    // Whether a filled spreadsheet text is a number: a leading blank or minus, digits in groups of three
    // (with or without "."), an optional "," and decimals, trailing blanks.
    static bool isNumber(const QString &text);

    // The data picture of a frame in the current row: "image/png", then the row value of each image link
    // of the frame, its "@" followed by the row path prefix (@LOGO of row 3 is @3LOGO).
    QStringList resolvePicture(const QDomElement &frame, const QString &prefix) const;

    int currentRow = 0;
    QHash<QString, QString> headerValues;
    QHash<QString, QString> rowValues;
    QHash<QString, QString> rowFormats;

private:
    struct Record
    {
        bool valid = false;
        QString key;
        int row = 0;
        QString format;
        QString value;
    };

    QString convertLine(QByteArrayView line, const QString &documentKind) const;
    QByteArrayView nextLine();
    bool hasMore() const;
    QString nextRecordText(const QString &documentKind, bool header);
    static Record parseRecord(const QString &text);

    // The whole file, read at construction; the reading position only moves forward.
    QByteArray m_content;
    qsizetype m_position = 0;
    QString m_pending;
    bool m_hasPending = false;
};
