#pragma once

#include <functional>

class QWidget;

// The hard-copy commands of a dialog's context menu (save a picture of it to a file, print it, copy it
// to the clipboard). The form runtime installs its screenshot functions here at start; until then the
// entries do nothing. GUI thread only.
struct HardCopyActions
{
    std::function<void(QWidget *)> save;
    std::function<void(QWidget *)> print;
    std::function<void(QWidget *)> copy;
};

const HardCopyActions &hardCopyActions();
void setHardCopyActions(HardCopyActions actions);
