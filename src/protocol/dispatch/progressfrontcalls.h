#pragma once

#include "protocol/dispatch/frontcallfamily.h"

// The progress of a long job: in the status bar of the program's current window ("ui.nyx.progress_*",
// which answer "0", and "ui.form.progress.*", which answer nothing) or in the program's progress window
// ("ui.progress.*"; the screen controller answers the creation itself). Every call becomes one queued
// slot call on the screen controller, in the order of the calls.
class ProgressFrontcalls : public FrontcallFamily
{
public:
    void registerFunctions(FrontcallRegistry &registry) override;
};
