#pragma once

#include <QString>
#include <QStringList>

// The reply to a frontcall: TRIGGERED with ID "-123" holding one SVS (also when there are no values)
// with one SV per value, in order. One line: no indentation, line breaks in values as character
// references, special characters escaped.
class FrontcallReply
{
public:
    static QString build(const QStringList &values);

    FrontcallReply() = delete;
};
