#pragma once

#include <QMetaType>
#include <QString>

// One record proposed for a field: its id, the text shown, the secondary text (written into the field when
// present) and the table it comes from.
struct AutocompleteItem
{
    QString id;
    QString display;
    QString secondary;
    QString tableName;
};

Q_DECLARE_METATYPE(AutocompleteItem)
