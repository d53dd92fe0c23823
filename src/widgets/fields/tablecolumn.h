#pragma once

#include "widgets/fields/formfield.h"

// A screen-array column descriptor. Tables describe their columns with plain FormField objects; this
// type only exists for the meta-type system.
class TableColumn : public FormField
{
    Q_OBJECT

public:
    explicit TableColumn(QObject *parent = nullptr);
};
