#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class ModuleContainer;
class QPropertyAnimation;
class QTimer;

// The module container's own geometry: kept in settings.ini under "Container_<context>_<company>" (client
// area position and size, or maximised), restored at the first show, saved a while after every move or
// resize, grown to what its sub-windows need, and its visual maximise: a plain geometry that fills the
// screen's available area instead of the platform's maximised state. GUI thread; one per container.
class ContainerGeometryKeeper
{
public:
    explicit ContainerGeometryKeeper(ModuleContainer &container);

    // "Container_<context>_<company>" with blanks as "_"; empty for a corrupt context.
    QString settingsKey() const;
    void restoreSettings();
    void saveSettings();
    // A move or resize: the geometry is saved once it has rested for saveDelayMs.
    void restartSaveTimer();
    // The container's window state changed: a maximise becomes the visual maximise, a second one restores.
    void windowStateChanged();
    void applyVisualMaximize();
    void restoreFromVisualMaximize();
    // Grows (or, with mayShrink, shrinks) the container to the client size `need` of its sub-windows, within
    // the available area of its screen, unless a saved size or a maximise decides.
    void fitToContent(const QSize &need, bool mayShrink);

    bool isVisuallyMaximized() const { return m_visuallyMaximized; }
    // A visual maximise waits to be applied: the viewport's size is not final yet.
    bool isVisualMaximizeQueued() const { return m_visualMaximizeQueued; }
    // The animated way back from the visual maximise is running.
    bool isAnimatingRestore() const;
    // The first show found no position of the window manager's or the program's: fitToContent centres
    // the container on the screen under the mouse.
    void setFirstShowUnplaced(bool unplaced) { m_firstShowUnplaced = unplaced; }

private:
    // Takes the window out of the window manager's maximised state again and gives it the geometry of the
    // visual maximise.
    void keepVisualMaximize();

    ModuleContainer &m_container;
    QTimer *m_saveTimer = nullptr;
    bool m_sizeRestored = false;
    bool m_firstShowUnplaced = false;
    bool m_visuallyMaximized = false;
    bool m_visualMaximizeQueued = false;
    bool m_applyingVisualMaximize = false;
    QRect m_visualMaximizeGeometry;
    QElapsedTimer m_visualMaximizeClock;
    int m_visualMaximizePasses = 0;
    QPointer<QPropertyAnimation> m_restoreAnimation;
};
