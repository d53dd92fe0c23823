#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QSet>
#include <QString>

// The cell formats of spreadsheet rows: a cell of style ce3 with the format R gets the style ce3-R, a copy
// of ce3 made once in the content document with the background of that format (R red, G green, O orange;
// any other format no colour).
class CellStyles
{
public:
    explicit CellStyles(QDomDocument &content);

    void apply(QDomElement cell, const QString &format);

    // The background of a format; empty for a format without a colour.
    static QString backgroundOf(const QString &format);

private:
    void index();

    QDomDocument &m_content;
    bool m_indexed = false;
    QSet<QString> m_names;
    QHash<QString, QDomElement> m_lastByName;
};
