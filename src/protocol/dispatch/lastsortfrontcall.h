#pragma once

#include "protocol/dispatch/frontcallfamily.h"

#include <QString>

// The frontcall "ui.nyx.get_last_sort" (table name): which column and order the user sorted the table
// by last, as "<column> <order>" with the column counted from 1; "1 DESC" when nothing is stored.
class LastSortFrontcall : public FrontcallFamily
{
public:
    void registerFunctions(FrontcallRegistry &registry) override;

    static QString answer(const QString &tableName);
};
