#pragma once

#include <QGroupBox>
#include <QList>
#include <QString>

class Action;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QPushButton;
class QVBoxLayout;

// The action panel of a form: a borderless column of push buttons, one per ON ACTION or ON KEY command of
// the current 4GL dialog that is offered as a button. Each button carries its Action and triggers it when
// pressed. The buttons stay sorted: accept first, then cancel, then the function keys by number, then the
// rest in creation order. The form fills, shows and enables the panel; the screen controller relabels
// and removes buttons when the program changes key labels.
class ActionMenu : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int buttonMinimumWidth = 120;

    // The sort key of a button (see the class comment): 0 accept / F12, 1 cancel / Escape, 100 + n for
    // Fn, 1000 for anything else, 9999 without an Action.
    static int orderKey(const QAbstractButton *button);

    // style is not used.
    ActionMenu(const QString &title, const QString &style, QWidget *parent = nullptr);

    // Adds one button for the action. In the form: id the action's name, text its text, shortcut its
    // tooltip, position -1. An empty text gives a hidden button that still takes part in the order.
    QPushButton *createButton(const QString &id, const QString &text, const QString &shortcut,
                              QAction *action, int position = -1);
    // The first button whose text (ampersands doubled) is the name / that carries an Action of that name;
    // nothing when none matches.
    void removeButton(const QString &name);
    void removeButtonForAction(const QString &actionName);
    QPushButton *buttonForAction(const QString &actionName) const;
    // That Action (exact name), else null.
    Action *getAction(const QString &name) const;

    QList<QPushButton *> buttons() const;
    // The actions of the visible, enabled buttons.
    QList<QAction *> actions() const;

Q_SIGNALS:
    void menuButtonPressed(const QString &id);
    void buttonsChanged();

public Q_SLOTS:
    void buttonClicked(int id);
    void buttonClicked(QAbstractButton *button);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sortButtons();
    void remove(QPushButton *button);

    QVBoxLayout *m_layout = nullptr;
    QButtonGroup *m_buttonGroup = nullptr;
};
