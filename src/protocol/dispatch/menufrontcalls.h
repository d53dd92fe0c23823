#pragma once

#include "protocol/dispatch/frontcallfamily.h"

// "ui.menu.showhide": options of the program's ring menu shown or hidden, by pairs of option name and
// flag ("Y" shows, anything else hides); a name without a flag is ignored.
class MenuFrontcalls : public FrontcallFamily
{
public:
    void registerFunctions(FrontcallRegistry &registry) override;
};
