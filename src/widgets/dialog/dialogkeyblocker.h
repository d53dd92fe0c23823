#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// An application-wide key filter that swallows every key meant for one dialog (the dialog or a widget
// inside it) for a short time after it was shown; confirming keys (Space, Escape, Return, Enter) and the
// shortcut of a visible button beep instead. A child of the dialog.
class DialogKeyBlocker : public QObject
{
    Q_OBJECT

public:
    explicit DialogKeyBlocker(QWidget *dialog);
    ~DialogKeyBlocker() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isButtonShortcut(int keyCombination) const;

    QPointer<QWidget> m_dialog;
};

// Installs a blocker for the dialog that lives for the given time. The screen controller uses 1000 ms
// when it shows a 4GL dialog while no window of the client is active, so that a key typed elsewhere does
// not choose an option.
void installDialogKeyBlocker(QWidget *dialog, int milliseconds);
