#pragma once

#include <QGroupBox>
#include <QList>
#include <QPointer>
#include <QString>

class Action;
class QAction;
class QButtonGroup;
class QPushButton;
class QVBoxLayout;

// The on-screen form of a 4GL MENU statement: a column of option buttons in the ring-menu area of a
// program window. Every option carries one Action (named by the lower-cased option text); choosing the
// option (click, Return, Enter, Space or its first letter) triggers the action, which the screen
// controller connected to the form. The menu itself sends nothing.
//
// Created hidden and disabled; the form shows and enables it while the MENU waits. HIDE OPTION,
// SHOW OPTION and NEXT OPTION arrive as hideButton, showButton and armedOption + selectButton.
class RingMenu : public QGroupBox
{
    Q_OBJECT
    // Set by the style sheets of the program ("qproperty-menuStyle", "qproperty-hideButtons"); they act
    // at once and are not stored.
    Q_PROPERTY(QString menuStyle READ menuStyle WRITE setMenuStyle)
    Q_PROPERTY(QString hideButtons READ hideButtons WRITE setHideButtons)

public:
    static constexpr int buttonMinimumWidth = 120;

    // For Qt's meta-type system: no title, no form.
    explicit RingMenu(QWidget *parent = nullptr);
    // formWidget: the program window (a MenuFormHost gives the icon and shortcut tables); menuStyle "none"
    // keeps the menu hidden.
    RingMenu(const QString &title, QWidget *formWidget, const QString &menuStyle, QWidget *parent = nullptr);

    // The option that NEXT OPTION asked for and that has not had the focus yet; empty when none.
    QString armedOption;

    // A MENU COMMAND without description: hidden until SHOW OPTION names it.
    void createAction(int id, const QString &text);
    // A visible option with the description as tooltip (and the shortcut the program knows for it).
    QPushButton *createButton(int id, const QString &text, const QString &tooltip);

    // The first option action of that name (exact). Never null: on a miss the miss is logged and the
    // menu's one inert action comes back (disabled, carried by no option).
    Action *getAction(const QString &name);
    QList<QAction *> actions() const;
    QList<QPushButton *> buttons() const;

    // HIDE OPTION / SHOW OPTION; "_all_" in any letter case means every option (SHOW OPTION leaves the
    // "fgl_exit_menu" option hidden). With hideButtons "disable" options are disabled and enabled instead.
    void hideButton(const QString &name);
    void showButton(const QString &name);
    // Queues the focus to the option whose caption is "&" + the trimmed name when it is visible and
    // enabled; false when none is.
    bool selectButton(const QString &name);

    QString menuStyle() const { return QString(); }
    void setMenuStyle(const QString &ms);
    QString hideButtons() const { return QString(); }
    void setHideButtons(const QString &hb);

    // Whether the form's action check may replace the option's caption: never.
    bool isActionButton(QPushButton *button) const;

    // Connects the focus-change trace of the application once per process (NYX_MENUTRACE only).
    static void installFocusTracer();

Q_SIGNALS:
    void menuButtonPressed(const QString &id);
    void buttonsChanged();

public Q_SLOTS:
    void buttonClicked(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *keyEvent) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *addOption(int id, const QString &text, const QString &comment);
    void setOptionHidden(QPushButton *button, bool hidden);
    void moveFocusFrom(QPushButton *button, int step);
    void checkArmedTarget(QPushButton *focused);
    void queueArmedFocus(QPushButton *button);

    QVBoxLayout *m_layout = nullptr;
    QButtonGroup *m_buttonGroup = nullptr;
    bool m_hideFlag = true;
    QPointer<QWidget> m_formWidget;
    QPointer<QPushButton> m_lastFocused;
    Action *m_inertAction = nullptr;
};
