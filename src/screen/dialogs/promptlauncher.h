#pragma once

#include <QString>

class Prompt;
class ScreenHandler;
class QWidget;

// Opens the window of a PROMPT statement: without parent, centred over the program's visible window when
// there is one, shown and raised; it deletes itself once closed. Its answer reaches the controller's
// sendDirect as one line.
class PromptLauncher
{
public:
    static Prompt *open(const QString &text, int charMode, int fieldAttribute, QWidget *familyWindow,
                        ScreenHandler *controller);
};
