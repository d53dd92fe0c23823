#pragma once

#include <QString>

// File names as the program sends them to the report code.
class ReportFileName
{
public:
    // The file name of a path written with "/" or "\" separators; empty for "", "." and "..".
    static QString of(const QString &path);

    ReportFileName() = delete;
};
