#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class FglForm;
class QTimer;

// The geometry of one form window: its first size and place, the saved geometry in settings.ini under
// the form's settings key, the growth of a container or tab form with its content, the visual maximise
// of a top-level form, snapping to visible containers and the save one second after a move or resize.
// Every decision leaves a line in settings.log. A child of its form; the form forwards its move, resize,
// state-change and show events. GUI thread only.
class FormGeometry : public QObject
{
    Q_OBJECT

public:
    // Delays of the deferred steps.
    static constexpr int saveDelayMs = 1000;
    static constexpr int trackingDelayMs = 1500;
    static constexpr int snapArmDelayMs = 2000;
    static constexpr int neighbourDelayMs = 50;
    static constexpr int safetyShiftDelayMs = 200;
    static constexpr int maxRefitPasses = 3;

    explicit FormGeometry(FglForm *form);

    // First size and position (once, when the controller arms the form for the first time).
    void restoreWindowSize();
    // Applies the saved size and position (nothing for a tab form or without a saved position).
    void readSettingsLocal();
    // Saves the geometry under the form's settings key (the placeholder form never).
    void writeSettingsLocal();
    // Grows a container or tab form sized from its content to what its content now needs.
    void refit();
    // Fills the available area with a top-level form, one pixel short right and bottom.
    void applyVisualMaximize();
    // The container context changed the settings key: a saved size of the new key applies.
    void contextChanged(const QString &oldKey, const QString &newKey, const QString &contextId);
    // The form left a container group: snapping is armed again.
    void leaveGroup();

    // Event hooks of the form.
    void formMoved();
    void formResized();
    void formStateChanged();
    void stopSaveTimer();

    // The available area of the form: its screen's, the screen under the pointer's, else the primary
    // screen's; an override given replaces them all.
    QRect availableArea() const;
    void setAvailableAreaOverride(const QRect &area) { m_availableOverride = area; }

    // Move and resize events save and snap only once this is armed (1500 ms after the first show).
    void armTracking();
    bool isTrackingArmed() const { return m_trackingArmed; }
    bool isSaveTimerActive() const;

    bool isVisuallyMaximized() const { return m_visuallyMaximized; }
    QRect visualMaximizeRect() const { return m_visualMaximizeRect; }
    bool isSizeFromContent() const { return m_sizeFromContent; }
    QSize contentSize() const { return m_contentSize; }
    int refitPasses() const { return m_refitPasses; }
    QPoint normalPosition() const { return m_normalPosition; }
    void setUserResized(bool resized) { m_userResized = resized; }
    bool tableSettingsRestored() const { return m_tableSettingsRestored; }
    void setTableSettingsRestored() { m_tableSettingsRestored = true; }

private:
    bool isTopLevelForm() const;
    QSize chrome() const;
    void restoreFromContent(int topChrome);
    void restoreOptimalSize(int topChrome, int actionPanelWidth);
    void placeBesideReference();
    void placeBesideModuleContainer();
    void restoreClamp();
    void applySafetyShift();
    void snap();
    void startSaveTimer();
    // True (and the step scheduled again) while a shown window waits for the window manager's frame:
    // its frame margins, which frame positions need, are not known before.
    bool waitsForFrame(void (FormGeometry::*step)());

    FglForm *m_form;
    QTimer *m_saveTimer = nullptr;
    QRect m_availableOverride;

    QPoint m_normalPosition;
    bool m_visuallyMaximized = false;
    bool m_maximizeGuard = false;
    QRect m_visualMaximizeRect;
    bool m_trackingArmed = false;
    bool m_snapping = false;
    bool m_sizeFromContent = false;
    QSize m_contentSize;
    int m_refitPasses = 0;
    bool m_userResized = false;
    bool m_tableSettingsRestored = false;
    qint64 m_snapArmTime = 0;
    QPoint m_clampPosition;
    int m_frameWaits = 0;
};
