#pragma once

#include <QString>

#include <functional>

namespace NYX {

// The boxes of the update check ("NYX5 Update"). The check only decides what to say; the widget layers
// build and place the boxes. None of them is modal or waits: every call returns at once.
class UpdateBoxes
{
public:
    virtual ~UpdateBoxes() = default;

    // A box with the text and one "Ok" button; iconName "information" or "stop".
    virtual void inform(const QString &text, const QString &iconName) = 0;
    // The question whether to install the offered update. Whichever answer comes first decides, and
    // exactly one of the two functions runs, once: accepted for "Ok" (its click, Return, F12), declined
    // for "Cancel", Escape or any other end of the box.
    virtual void ask(const QString &text, std::function<void()> accepted, std::function<void()> declined) = 0;
};

} // namespace NYX
