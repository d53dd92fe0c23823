#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;
class ToastWidget;

// The client's toasts: keeps at most five on screen, stacked 10 px apart in a corner of the window they
// belong to (the anchor form; else the window that was active when the first of them came; else the
// primary screen), and moves them up when one goes. One per process, created on first use; lives on the
// GUI thread (callers on other threads reach it by queued calls).
class NotificationManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int maximumToasts = 5;
    static constexpr int spacing = 10;
    static constexpr int margin = 20;
    // The corner: 0 top right, 1 top left, 2 bottom right, 3 bottom left, 4 top centre, 5 bottom centre.
    static constexpr int defaultPosition = 2;

    static NotificationManager *instance();

    // One toast: type 0 success, 1 error, 2 warning, 3 info; duration in ms (0 or less: until closed).
    void showToast(const QString &text, int type, int durationMs);
    void showError(const QString &text, int durationMs);
    void showWarning(const QString &text, int durationMs);
    void showInfo(const QString &text, int durationMs);

    // The window the toasts stack in from now on (none clears it); moves nothing by itself.
    void setAnchorForm(QWidget *anchor);

    // The listed toasts, oldest first (those fading out after the limit are no longer listed).
    QList<ToastWidget *> toasts() const { return m_toasts; }
    // The rectangle the toasts stack in now.
    QRect anchorRect() const;

public Q_SLOTS:
    void repositionToasts();
    void onToastDismissed();

private:
    NotificationManager();
    ~NotificationManager() override;

    static bool isDialogLike(const QWidget *window);
    void watchFocus();
    void stopWatchingFocus();
    void reanchorOnFocusChange();

    QPointer<QWidget> m_anchorForm;
    QList<ToastWidget *> m_toasts;
    int m_position = defaultPosition;
    QPointer<QWidget> m_fallbackWindow;
    QMetaObject::Connection m_focusConnection;
};
