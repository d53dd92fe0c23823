#pragma once

#include <QString>
#include <QStringList>

class ScreenHandler;

// Where the program's MENU shows and where its options go: a dialog box (style "dialog", and any MENU
// before the program opened a window), a pulldown beside the button the user chose last (style
// "pulldown"), else a ring menu of the current window. The options follow the menu the window carries.
// GUI thread; one per screen controller.
class MenuStatement
{
public:
    explicit MenuStatement(ScreenHandler &handler);

    void create(const QString &title, const QString &comment, const QString &style, const QString &image);
    // A visible option, respectively a hidden one that only carries its accelerator.
    void addButton(int buttonId, const QString &text, const QString &description, const QStringList &keys);
    void addAction(int buttonId, const QString &text);

private:
    ScreenHandler &m_handler;
};
