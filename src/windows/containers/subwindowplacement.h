#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class FglForm;
class ModuleContainer;
class QMdiSubWindow;
class QPropertyAnimation;
class QWidget;

// Where a module container's sub-windows sit and how big they are: the first size and position of a new
// sub-window (its content's needs, the saved position of a form, the saved size of another widget, centred
// on its reference window, kept inside the area), its slide-in, the fits that wait for the area's final
// size, and the fit keeping that gives a sub-window its fitted size back when something other than the
// user shrank it. GUI thread; one per container.
class SubWindowPlacement
{
public:
    // A fit waiting for the viewport's final size; a position from the settings waits with it.
    struct PendingFit
    {
        QPointer<QMdiSubWindow> window;
        QSize contentSize;
        int minHeight = 0;
        QString title;
        bool hasSavedPosition = false;
        QPoint savedPosition;
    };

    struct FitRecord
    {
        QSize fittedSize;
        int restores = 0;
    };

    explicit SubWindowPlacement(ModuleContainer &container);

    // The first size and position of a sub-window just added (form is its widget as a form, or null),
    // shown normal; a saved visual maximise of a widget's sub-window fills the area again.
    void placeNew(QMdiSubWindow *subWindow, QWidget *widget, FglForm *form, const QString &title, int pid,
                  int parentPid, bool isRelated);
    // The slide-in of a new sub-window, as the local animation setting asks.
    void slideIn(QMdiSubWindow *subWindow);

    void applyPendingFits();
    void keepInside(QMdiSubWindow *subWindow, const QSize &viewport, const QString &title);
    QList<PendingFit> pendingFits() const { return m_pendingFits; }
    // The form tells the size its content needs: the sub-window grows to it (never beyond the viewport),
    // or the fit waits for the viewport.
    void refit(QWidget *content, const QSize &contentSize);
    void recordFittedSize(QMdiSubWindow *subWindow, const QSize &size);
    void onSubWindowResized(QMdiSubWindow *subWindow, const QSize &oldSize, const QSize &newSize);
    // The sub-window went: its fit and its slide-in are forgotten.
    void forget(QMdiSubWindow *subWindow);

    QPropertyAnimation *runningMoveAnimation(QMdiSubWindow *subWindow) const;
    void stopSubWindowAnimation(QMdiSubWindow *subWindow);

    static QSize subWindowChrome(const QMdiSubWindow *subWindow);
    static QSize computeSubWindowSize(const QMdiSubWindow *subWindow, const QSize &content, const QSize &fit,
                                      int minHeight, const QSize &viewport);
    static QPoint clampToViewport(const QPoint &position, const QSize &size, const QSize &viewport);
    static QSize fitRestoreTarget(const QSize &fitted, const QSize &current, bool mouseDown, bool maximized);

private:
    // Moves a sub-window to its saved position, stepping past sub-windows that sit exactly there.
    void placeFromSettings(QMdiSubWindow *subWindow, const QPoint &saved);
    // A resize of the container's own making, which the fit watcher leaves alone.
    void resizeForFit(QMdiSubWindow *subWindow, const QSize &size);
    // Where the sub-window rests: the end of its running slide-in, else its position.
    QPoint restingPosition(QMdiSubWindow *subWindow) const;

    ModuleContainer &m_container;
    QList<PendingFit> m_pendingFits;
    QHash<QMdiSubWindow *, FitRecord> m_fitRecords;
    bool m_fitResizing = false;
    bool m_fittedOnce = false;
    QHash<QMdiSubWindow *, QPointer<QPropertyAnimation>> m_animations;
};
