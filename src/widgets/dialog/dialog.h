#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class Action;
class QAction;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The client's general modal window: a title, an icon, a word-wrapped message and a centred row of push
// buttons, each carrying one Action. Used for the 4GL dialogs of the screen controller (a MENU shown as a
// dialog: the parent is the form, see dialogformhost.h) and for the client's own message boxes.
//
// Message boxes follow one pattern and never wait in a local event loop: construct, createButton per
// button (ids from 1), getAction of each button text to give the confirm action F12 and the cancel
// action Escape and to connect its triggered() to the work, show(). The dialog is window-modal and
// deletes itself when closed; every button of a message box closes it once its action has fired.
class Dialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int defaultMaxMessageWidth = 800;
    static constexpr int minimumMessageWidth = 160;
    static constexpr int messageMargin = 108;

    // A bare dialog for Qt's meta-type system.
    explicit Dialog(QWidget *parent = nullptr, Qt::WindowFlags f = {});
    // A "\n" (backslash, n) in text starts a new line. icon names ":pics/svg/<icon>.svg", else
    // ":pics/<icon>.png". styled: the dialog background of applyDialogStyle. style is not used.
    Dialog(const QString &title, const QString &text, const QString &style, const QString &icon,
           QWidget *parent = nullptr, Qt::WindowFlags f = {}, bool styled = true);

    // Set by the screen controller right before it closes the dialog itself: the close is then plain.
    bool closedByServer = false;
    int maxMessageWidth = defaultMaxMessageWidth;

    // A visible button; its Action is named by the lower-cased text. icon: an image under ":pics/".
    QPushButton *createButton(int id, const QString &text, const QString &tooltip, const QString &icon);
    // A hidden button that only carries an Action (MENU COMMAND without description).
    QPushButton *createAction(int id, const QString &text);

    // The Action of the last button whose action text equals the name ignoring case. Never null: on a
    // miss the miss is logged and the dialog's one inert action comes back (disabled, carried by no
    // button; nothing connected to it ever fires).
    Action *getAction(const QString &name);
    // The actions of the enabled buttons, visible or not, in creation order.
    QList<QAction *> actions() const;
    QList<QPushButton *> buttons() const;

    // HIDE OPTION: the first button of that action text (exact); SHOW OPTION: every such button.
    void hideButton(const QString &name);
    void showButton(const QString &name);
    // Focuses the first visible button after the current event; the name is not used.
    void selectButton(const QString &name);

    // An embedded dialog (a child widget of its form): caps the message by the parent's width and moves
    // the dialog inside the parent.
    void fitToParent();

    QLabel *messageLabel() const { return m_messageLabel; }

    // The width cap of the message for the dialog's own cap and the available width of its screen
    // (0 or less: no screen): two thirds of the screen less the margin, never below the minimum.
    static int messageWidthLimit(int maxMessageWidth, int availableScreenWidth);

Q_SIGNALS:
    void dialogButtonPressed(const QString &id);

public Q_SLOTS:
    void buttonClicked(int id);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void fitMessageWidth();
    void moveFocusFrom(QPushButton *button, int step);
    void onButtonClicked(Action *action);
    QPushButton *newButton(int id, const QString &text);
    void chooseOnClose(QPushButton *button);

    QHBoxLayout *m_buttonRow = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QButtonGroup *m_buttonGroup = nullptr;
    QLabel *m_messageLabel = nullptr;
    Action *m_inertAction = nullptr;
    // The hidden buttons of createAction: their click is connected to nothing.
    QList<QPointer<QPushButton>> m_acceleratorOnly;
};

// The background style of a dialog (object name "myObject"); a bordered variant in MDI mode.
void applyDialogStyle(QWidget *widget);

// The ring-menu captions that the form lifecycle clicks to leave a menu, exactly as shown ("&Ende", ...).
const QStringList &exitButtonCaptions();
