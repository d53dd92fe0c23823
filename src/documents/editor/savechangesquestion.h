#pragma once

#include <QString>

#include <functional>

class QWidget;
class Dialog;

// The question an editor asks when it is closed with unsaved edits: save (F12), discard (Escape) or go on
// editing. It is a window of its own, closed with the editor: a child window of the editor does not get its
// buttons' shortcuts. The answers run after the question has closed, and only while the editor still exists.
class SaveChangesQuestion
{
public:
    struct Texts
    {
        QString title;
        QString message;
        QString icon;
        QString saveText;
        QString saveName;
        QString discardText;
        QString cancelText;
    };

    static Dialog *show(QWidget *editor, const Texts &texts, std::function<void()> onSave,
                        std::function<void()> onDiscard);
};
