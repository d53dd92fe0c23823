#pragma once

#include "protocol/dispatch/frontcallfamily.h"

class FrontcallCall;

// The frontcalls on the program's own windows and forms (window title, hidden fields and elements, tab
// titles, field attributes, column labels), its browser windows, the dashboards of open programs,
// dialling, sounds, chart windows, the text editor and the 4GL program's error reports. Nearly all of
// them become one queued call of the current screen controller; those marked so in registerFunctions
// are answered by the controller itself.
class WindowFormFrontcalls : public FrontcallFamily
{
public:
    void registerFunctions(FrontcallRegistry &registry) override;

    static void addDashboardItem(FrontcallCall &call);
    static void removeDashboardItem(FrontcallCall &call);
    static void reportIncident(FrontcallCall &call);
};
