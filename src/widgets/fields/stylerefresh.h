#pragma once

class QWidget;

// Polishes the widget again and repaints it, so that style-sheet rules with state selectors such as
// ":focus" follow a change of that state at once.
void reapplyStyle(QWidget *widget);
