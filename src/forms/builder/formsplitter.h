#pragma once

#include <QSplitter>

// The splitter an HBox of style "splitter" becomes: horizontal, panes not collapsible. Until the user
// drags a handle, every layout request gives each pane its size-hint width; afterwards the user's sizes
// stay.
class FormSplitter : public QSplitter
{
public:
    FormSplitter();
    ~FormSplitter() override;

    bool userMoved() const { return m_userMoved; }

protected:
    bool event(QEvent *event) override;

private:
    bool m_userMoved = false;
};
