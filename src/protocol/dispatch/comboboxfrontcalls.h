#pragma once

#include "protocol/dispatch/frontcallfamily.h"

#include <QString>

class FrontcallCall;
class QObject;

// The frontcalls "ui.combobox.*": changes of a combo box's item list and questions about it go to the
// program's screen controller, which sends the answers of the questions itself. "ui.combobox.forname"
// is answered here: the field id of a field name on the program's current window.
class ComboBoxFrontcalls : public FrontcallFamily
{
public:
    // How long one lookup of the controller may take, and the steps of waiting for a current window
    // (at most formWaitSteps) and of asking again while the name is not found (at most retrySteps).
    static constexpr int lookupTimeoutMs = 5000;
    static constexpr int stepMs = 100;
    static constexpr int formWaitSteps = 50;
    static constexpr int retrySteps = 10;

    void registerFunctions(FrontcallRegistry &registry) override;

    // The field id answered for "ui.combobox.forname": -1 when the name is not found or no window comes.
    static int fieldIdForName(QObject *controller, const QString &fieldName);
};
