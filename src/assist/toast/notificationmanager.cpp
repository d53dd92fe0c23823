/*
 * Keeps the list of live toasts and computes where each one stands. showToast() makes room, adds
 * the toast, picks a window to stack in, places the stack and only then shows the toast. When a
 * toast has faded out, its dismissed() signal leads to onToastDismissed(), which drops it from the
 * list and closes the gap. Without a visible anchor form the stack uses a fallback window, and a
 * focus watch moves it once to the next ordinary window that becomes active.
 */
#include "assist/toast/notificationmanager.h"

#include "assist/overlay/guithreadobject.h"
#include "assist/toast/toastwidget.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QThread>

namespace {

// These are row numbers in the look table of toastwidget.cpp, so both must change together.
constexpr int kErrorType = 1;
constexpr int kWarningType = 2;
constexpr int kInfoType = 3;

} // namespace

NotificationManager *NotificationManager::instance()
{
    // One object for concurrent first calls (the initialisation of a local static is locked); it lives to
    // the end of the process, on the GUI thread whoever asks first.
    static NotificationManager *manager = onGuiThread(new NotificationManager);
    return manager;
}

NotificationManager::NotificationManager() = default;

NotificationManager::~NotificationManager()
{
    // The toasts have no parent widget and are not deleted with the manager; each fades out and
    // deletes itself.
    for (ToastWidget *toast : std::as_const(m_toasts))
        toast->dismiss();
}

void NotificationManager::showError(const QString &text, int durationMs)
{
    showToast(text, kErrorType, durationMs);
}

void NotificationManager::showWarning(const QString &text, int durationMs)
{
    showToast(text, kWarningType, durationMs);
}

void NotificationManager::showInfo(const QString &text, int durationMs)
{
    showToast(text, kInfoType, durationMs);
}

void NotificationManager::setAnchorForm(QWidget *anchor)
{
    // Held by a QPointer, so a destroyed form counts as none. A hidden one is kept but passed over
    // until it is visible again.
    m_anchorForm = anchor;
}

// Dialogs are recognised by class or by a "style" property of "dialog". They never become the
// fallback window. Null gives false.
bool NotificationManager::isDialogLike(const QWidget *window)
{
    return qobject_cast<const QDialog *>(window) ||
           (window && window->property("style").toString() == QLatin1String("dialog"));
}

void NotificationManager::showToast(const QString &text, int type, int durationMs)
{
    // Trimming before the append keeps the limit: with five listed, a sixth call drops the first
    // and lists the second to the sixth.
    while (m_toasts.size() >= maximumToasts) {
        // The oldest leaves the stack at once; it fades out where it stands.
        ToastWidget *oldest = m_toasts.takeFirst();
        oldest->dismiss();
    }
    auto *toast = new ToastWidget(text, type, durationMs);
    connect(toast, &ToastWidget::dismissed, this, &NotificationManager::onToastDismissed);
    m_toasts.append(toast);

    // The fallback is chosen only when no watch runs, so further toasts join the stack where it
    // stands. If a dialog is active the fallback stays null, and the stack uses the primary screen
    // until an ordinary window gets the focus.
    if (!(m_anchorForm && m_anchorForm->isVisible()) && !m_focusConnection) {
        QWidget *active = QApplication::activeWindow();
        m_fallbackWindow = isDialogLike(active) ? nullptr : active;
        watchFocus();
    }
    // Needs the toast in the list and its size settled; done before show(), so it appears in its
    // final place.
    repositionToasts();
    toast->show();
    toast->fadeIn();
}

void NotificationManager::watchFocus()
{
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { reanchorOnFocusChange(); });
}

void NotificationManager::stopWatchingFocus()
{
    if (m_focusConnection)
        disconnect(m_focusConnection);
    // The handle doubles as the flag for a running watch, which showToast() tests, so it is
    // cleared here.
    m_focusConnection = {};
}

void NotificationManager::reanchorOnFocusChange()
{
    // An anchor form that has become visible takes precedence and ends the watch.
    if (m_anchorForm && m_anchorForm->isVisible()) {
        stopWatchingFocus();
        repositionToasts();
        return;
    }
    QWidget *active = QApplication::activeWindow();
    // The watch goes on when the program has no active window, when a dialog is active, or when
    // the focus stays in the fallback window.
    if (!active || isDialogLike(active) || (m_fallbackWindow && m_fallbackWindow == active))
        return;
    m_fallbackWindow = active;
    stopWatchingFocus();
    repositionToasts();
}

void NotificationManager::onToastDismissed()
{
    // The toast is found through sender(), so this works only as a slot. One pushed out by the
    // limit is no longer listed; removeOne() then fails and the watch is left alone.
    if (auto *toast = qobject_cast<ToastWidget *>(sender()); toast && m_toasts.removeOne(toast)) {
        if (m_toasts.isEmpty())
            stopWatchingFocus();
    }
    repositionToasts();
}

QRect NotificationManager::anchorRect() const
{
    QRect rect;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        rect = screen->availableGeometry();
    const QWidget *anchor = nullptr;
    if (m_anchorForm && m_anchorForm->isVisible())
        anchor = m_anchorForm;
    else if (m_fallbackWindow && m_fallbackWindow->isVisible())
        anchor = m_fallbackWindow;
    // The client area in global coordinates, without the window frame, replaces the screen's
    // rectangle.
    if (anchor)
        rect = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    return rect;
}

void NotificationManager::repositionToasts()
{
    if (m_toasts.isEmpty())
        return;
    const QRect rect = anchorRect();
    // Edges as pixel boundaries: a margin of 20 leaves 20 pixels of the anchor beside the toast.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    const bool upwards = m_position == 2 || m_position == 3 || m_position == 5;
    // The edge where the next toast begins; the oldest is nearest the corner. In a 1000 x 800
    // anchor at 0,0 with position 2, a toast of 300 x 40 goes to x = 680, y = 740, and an equal
    // second one to y = 690.
    int edge = upwards ? bottom - margin : rect.top() + margin;
    for (ToastWidget *toast : std::as_const(m_toasts)) {
        // Widths and heights differ with the text, so each toast is aligned by its own size.
        const int width = toast->width();
        int x = 0;
        switch (m_position) {
        case 1:
        case 3:
            x = rect.left() + margin;
            break;
        case 4:
        case 5:
            x = rect.left() + rect.width() / 2 - width / 2;
            break;
        default:
            x = right - margin - width;
            break;
        }
        int y = 0;
        if (upwards) {
            y = edge - toast->height();
            edge = y - spacing;
        } else {
            y = edge;
            edge += toast->height() + spacing;
        }
        toast->move(x, y);
    }
}
