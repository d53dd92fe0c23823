#pragma once

#include <QMenu>

// The pop-up menu of the form's "Show/Hide Fields" menu and of a table's header menu: clicking an entry
// triggers it (a checkable one toggles) and leaves the menu open, so that several entries can be
// switched one after the other.
class ContextMenu : public QMenu
{
    Q_OBJECT

public:
    explicit ContextMenu(const QString &title);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
