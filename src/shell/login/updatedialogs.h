#pragma once

#include "update/updateboxes.h"

#include <Qt>

// The "NYX5 Update" boxes as the client's own Dialog, without parent and not modal. They stay on top; on
// X11 they are also frameless and bypass the window manager, as the splash does, so that a box shown
// after the splash lies above it and takes the mouse. The question is centred on the active screen, the
// information boxes stand at a fixed place.
class UpdateDialogs final : public NYX::UpdateBoxes
{
public:
    static constexpr int informLeft = 600;
    static constexpr int informTop = 400;

    void inform(const QString &text, const QString &iconName) override;
    void ask(const QString &text, std::function<void()> accepted, std::function<void()> declined) override;

    static Qt::WindowFlags boxFlags();
};
