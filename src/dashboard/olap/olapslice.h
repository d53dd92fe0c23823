#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// One OLAP slice as the 4GL cube layer writes it: long rows (row member, column member, value) and the
// axes with their drill flags, turned into the payload of the OLAP page. Free of widgets.
struct OlapAxes
{
    QString rowDim;
    QString rowLevel;
    QString colDim;
    QString colLevel;
    bool drillRow = true;
    bool drillCol = false;
    bool upRow = false;
    bool upCol = false;
    QString grandTotal;

    // One row of the dimension table: its kind ("D" for a dimension), name and levels ("a > b > c").
    struct MetaRow
    {
        QString kind;
        QString name;
        QString levels;
    };

    // The axes from the form's texts ("dimension.level") and the dimension table.
    static OlapAxes read(const QString &rowAxis, const QString &colAxis, const QString &grandTotal,
                         const QList<MetaRow> &meta, bool hasMeta);
};

struct OlapColumns
{
    int dim1 = -1;
    int dim2 = -1;
    int wert1 = -1;

    static OlapColumns detect(const QStringList &columnNames);
};

// "setOlap({...})" of the model's rows; empty without row-member or value column or without rows.
QString buildOlapScript(const QAbstractItemModel *model, const OlapColumns &columns, const OlapAxes &axes);
