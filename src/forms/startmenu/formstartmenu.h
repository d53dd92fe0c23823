#pragma once

#include <QPointer>
#include <QString>

class FglForm;
class QDomDocument;
class QHBoxLayout;
class QWidget;
class XML2Menu;

// The program catalogue of a form window: a tree beside the form (position "tree") or the window's menu
// bar (position "menu"); a new catalogue replaces the one shown. Its commands go to the program through
// the form's sendMenuCommand. GUI thread; one per form.
class FormStartMenu
{
public:
    // The start-menu tree beside the form.
    static constexpr int minWidth = 224;
    static constexpr int maxWidth = 321;
    static constexpr int fontPoints = 10;

    explicit FormStartMenu(FglForm &form);

    // Shows the catalogue at the position, the tree in a splitter added to the content row of the
    // frame; nothing for an empty document.
    void show(const QDomDocument &doc, const QString &position, QWidget *frame, QHBoxLayout *contentRow);

private:
    FglForm &m_form;
    QPointer<XML2Menu> m_menu;
    QPointer<QWidget> m_pane;
};
