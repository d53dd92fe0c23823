#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class Action;
class QAction;
class QButtonGroup;
class QPushButton;
class QVBoxLayout;

// A 4GL MENU of the style "pulldown": a popup list of numbered options beside the option button that
// opened it. Options are chosen by click, by their position key ("1".."9", then "a", "b", ...) or by
// Return; each option carries one Action as a ring-menu option does. Closing the popup before any choice
// (Escape, a click outside) chooses the menu's exit option instead: the last option named like an exit
// ("Ende", "Abbruch", "Quit", "Cancel", "Abbrechen"), else the hidden "fgl_exit_menu" option.
class RingMenuPulldown : public QWidget
{
    Q_OBJECT

public:
    static constexpr int buttonMinimumWidth = 140;
    static constexpr int anchorGap = 5;

    // For Qt's meta-type system.
    explicit RingMenuPulldown(QWidget *parent = nullptr);
    // parent: the program window. comment, style and image are not used.
    RingMenuPulldown(const QString &title, const QString &comment, const QString &style, const QString &image,
                     QWidget *parent);

    void createButton(int id, const QString &text, const QString &tooltip);

    // The first option action of that name (exact). Never null: on a miss the miss is logged and the
    // popup's one inert action comes back (disabled, carried by no option).
    Action *getAction(const QString &name);
    QList<QAction *> actions() const;
    QList<QPushButton *> buttons() const;

    // HIDE OPTION: the first option of that caption; SHOW OPTION: every such option, which then shows the
    // number of SHOW OPTION calls so far as its icon.
    void hideButton(const QString &name);
    void showButton(const QString &name);
    // Focuses the first visible option after the current event.
    void selectButton();

    // The option button of the previous menu that opened this one (may be empty).
    void setAnchor(QWidget *anchor) { m_anchor = anchor; }
    QWidget *anchor() const { return m_anchor.data(); }

    // Moves the popup to the point, kept inside the available area there.
    void placeAt(const QPoint &point);
    // Places the popup left of its anchor (right of it when there is no room on the left) with the first
    // visible option level with the anchor; false, without moving, when the anchor is gone or hidden.
    bool placeBesideAnchor();
    // The area the popup may cover around a point: the available area of the screen, within the window
    // of a form that lives in a module container.
    QRect availableAreaAt(const QPoint &point) const;

    bool isChoicePending() const { return m_choicePending > 0; }

public Q_SLOTS:
    // Chooses the exit option, once, while no choice was made in the popup.
    void closeWindowAndTrigger();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUp();
    void choose(QPushButton *option);
    bool chooseIndex(int index);
    void moveFocusFrom(QPushButton *option, int step);
    bool handleKey(QObject *watched, int key);
    bool consumesKey(QObject *watched, int key) const;

    QButtonGroup *m_buttonGroup = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<QPushButton *> m_reshown;
    int m_choicePending = 1;
    QPointer<QWidget> m_anchor;
    Action *m_inertAction = nullptr;
};
