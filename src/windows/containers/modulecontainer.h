#pragma once

#include "windows/containers/container.h"
#include "windows/containers/containerescapekey.h"
#include "windows/containers/containereventfilter.h"
#include "windows/containers/containergeometrykeeper.h"
#include "windows/containers/subwindowplacement.h"
#include "windows/containers/subwindowstack.h"
#include "windows/containers/windowedgeanchor.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>

class AiAssistantPanel;
class FglForm;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPropertyAnimation;
class QSplitter;
class QTimer;
class QToolButton;
class WindowController;

// The window of one 4GL module instance (module context, company, process) while MDI mode is on: a
// branding header, an MDI area whose sub-windows are the module's program windows (forms of the main
// program and of the programs it started with RUN, and auxiliary windows), the AI pane beside it and a
// footer with the window count.
//
// It decides how each new sub-window is sized and placed, which sub-window comes to the front when one is
// activated (a program never comes over the windows of a RUN child it waits for), which one becomes active
// after a close, how Ctrl+Tab and Escape work inside it, how a close of the container becomes close
// requests of the 4GL close protocol, and how maximising works: a visual maximise (a plain geometry that
// fills the space) instead of the platform's maximised state. Its geometry is kept in settings.ini under
// "Container_<context>_<company>" as client-area position and size.
//
// It watches the events of the whole application through its ContainerEventFilter. GUI thread only.
class ModuleContainer : public Container
{
    Q_OBJECT

public:
    using SubWindowRecord = SubWindowStack::Record;

    using PendingFit = SubWindowPlacement::PendingFit;

    static constexpr int headerHeight = 55;
    static constexpr int footerHeight = 24;
    static constexpr int repaintDelayMs = 50;
    static constexpr int saveDelayMs = 1000;
    static constexpr int settleDelayMs = 250;
    static constexpr int slideInMs = 250;
    static constexpr int restoreAnimationMs = 150;
    static constexpr int secondMaximizeMs = 500;
    static constexpr int windowManagerSettleMs = 150;
    static constexpr int cascadeStep = 30;
    static constexpr int cascadeTries = 10;
    static constexpr int minimumViewportSide = 101;
    static constexpr int noAnimation = 3;
    static constexpr int aiPanelMinWidth = 340;
    static constexpr int aiPanelCollapsed = 80;
    static constexpr int mdiMinWidth = 200;
    static constexpr int aiIconSize = 32;
    static constexpr int logoHeight = 45;
    static constexpr int headerLogoHeight = 25;

    ModuleContainer(const QString &contextId, const QString &companyId, QWidget *parent = nullptr);
    // The slide-in of new sub-windows and the container's restore animation from the local settings
    // ("NYX", "windowAnimation"): 1 from the top, 2 from the bottom, 3 (noAnimation) none, else from the
    // right; -1 when unset.
    static int animationSetting();
    ~ModuleContainer() override;

    QMdiArea *mdiArea() const { return m_mdiArea; }
    // Every sub-window in the order added (newest last).
    QList<QMdiSubWindow *> subWindows() const { return m_windows; }
    QList<SubWindowRecord> windowStack() const { return m_stack.records(); }
    const SubWindowRecord *recordOf(const QMdiSubWindow *subWindow) const;

    // --- Windows and placement ---------------------------------------------------------------------

    // Wraps the widget in a new sub-window (a form in an FglMdiSubWindow, any other widget in an
    // ActiveBorderMdiSubWindow), sizes and places it and makes it active. Null for a null widget.
    QMdiSubWindow *addWindow(QWidget *widget, const QString &title, WindowController *handler);
    bool containsWindowFor(const QWidget *widget) const;
    // "<context>--<widget class>" for a sub-window that holds neither nothing nor a form.
    QString subWindowSettingsKey(const QMdiSubWindow *subWindow) const;
    // The screen controller whose current window is the active sub-window's widget, else the most
    // recently registered one; null without any.
    QObject *activeScreenHandler() const;

    void fitToContent(const QSize &need, bool mayShrink);
    void applyPendingFits();
    void keepInside(QMdiSubWindow *subWindow, const QSize &viewport, const QString &title);
    bool viewportReady() const;
    QList<PendingFit> pendingFits() const { return m_placement.pendingFits(); }

    static QSize subWindowChrome(const QMdiSubWindow *subWindow);
    static QSize computeSubWindowSize(const QMdiSubWindow *subWindow, const QSize &content, const QSize &fit,
                                      int minHeight, const QSize &viewport);
    static QPoint clampToViewport(const QPoint &position, const QSize &size, const QSize &viewport);
    static QSize fitRestoreTarget(const QSize &fitted, const QSize &current, bool mouseDown, bool maximized);

    // The form tells the size its content needs: the sub-window grows to it (never beyond the viewport),
    // or the fit waits for the viewport.
    void refitSubWindow(QWidget *content, const QSize &contentSize) override;
    void recordFittedSize(QMdiSubWindow *subWindow, const QSize &size);

    // --- Activation, stacking, close ---------------------------------------------------------------

    void bringToStackTop(QWidget *widget);
    QMdiSubWindow *findTopmostRelatedChild(QMdiSubWindow *subWindow,
                                           QList<QMdiSubWindow *> *companions = nullptr);
    bool isDescendantPid(int pid, int ancestorPid) const;
    int successorIndex(QMdiSubWindow *closing, bool wasActive) const;
    QMdiSubWindow *closeSuccessor(QMdiSubWindow *closing, bool wasActive, int *outIndex) override;
    void raiseGroup(int groupId);
    void updateWindowCount();

    // --- Maximise ----------------------------------------------------------------------------------

    void maximizeAsResize(QMdiSubWindow *subWindow);
    // A sub-window fills the viewport without Qt's maximised state.
    bool isVisuallyMaximized(const QMdiSubWindow *subWindow) const override;
    // The container fills the screen's available area.
    bool isVisuallyMaximized() const { return m_geometryKeeper.isVisuallyMaximized(); }
    void applyVisualMaximize();
    void restoreFromVisualMaximize();
    QPropertyAnimation *runningMoveAnimation(QMdiSubWindow *subWindow) const;

    // --- Settings ----------------------------------------------------------------------------------

    // "Container_<context>_<company>" with blanks as "_"; empty for a corrupt context.
    QString settingsKey() const;
    void restoreSettings();
    void saveSettings();

    // --- Edge anchoring ----------------------------------------------------------------------------

    void resetWindowAnchor();
    void shiftSubWindows(const QPoint &delta);
    void restartAnchorSettleTimer();

    // --- Logos and AI pane -------------------------------------------------------------------------

    void setCustomerLogo(const QString &path) override;
    void setDefaultLogo();
    void setTrainingMode(bool on);
    bool isTrainingMode() const { return m_trainingMode; }
    bool hasCustomerLogo() const { return m_customerLogoSet; }
    void updateAiToggleIcon();
    // The splitter sizes that open a collapsed AI pane (a quarter of the width, at least 340 px, the area
    // at least 200 px); empty when the pane is already open.
    static QList<int> aiSplitSizes(const QList<int> &sizes);
    AiAssistantPanel *aiPanel() const { return m_aiPanel; }
    QSplitter *aiSplitter() const { return m_aiSplitter; }
    QToolButton *aiButton() const { return m_aiButton; }
    QLabel *windowCountLabel() const { return m_windowCountLabel; }

Q_SIGNALS:
    void windowAdded(QMdiSubWindow *subWindow);
    void windowActivated(QMdiSubWindow *subWindow);
    void lastWindowClosed();

public Q_SLOTS:
    void onSubWindowActivated(QMdiSubWindow *subWindow);
    void onSubWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void onSubWindowDestroyed(QObject *obj);
    void toggleAiPanel(bool on);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool animatesOwnGeometry() const override;

private:
    friend class ContainerEventFilter;
    friend class ContainerGeometryKeeper;
    friend class SubWindowPlacement;
    friend class WindowEdgeAnchor;

    void setupUi();
    void repaintSubWindows();
    void restartSaveTimer();
    SubWindowRecord *mutableRecordOf(const QMdiSubWindow *subWindow);
    void reconcileMaximizeState(QMdiSubWindow *subWindow);
    void stopSubWindowAnimation(QMdiSubWindow *subWindow);
    QSize viewportSize() const;
    QRect viewportRect() const;

    QMdiArea *m_mdiArea = nullptr;
    QList<QMdiSubWindow *> m_windows;
    QTimer *m_repaintTimer = nullptr;
    SubWindowStack m_stack;
    bool m_redirectingActivation = false;
    ContainerEscapeKey m_escapeKey{this};
    bool m_adjustingGeometry = false;
    bool m_subWindowClosing = false;
    QHash<QMdiSubWindow *, QRect> m_fillRestore;
    SubWindowPlacement m_placement{*this};

    WindowEdgeAnchor m_edgeAnchor{*this};

    QWidget *m_header = nullptr;
    QWidget *m_footer = nullptr;
    QLabel *m_windowCountLabel = nullptr;
    QLabel *m_logoLabel = nullptr;
    QSplitter *m_aiSplitter = nullptr;
    AiAssistantPanel *m_aiPanel = nullptr;
    QToolButton *m_aiButton = nullptr;
    QByteArray m_aiSvg;
    bool m_customerLogoSet = false;
    bool m_trainingMode = false;

    bool m_shownOnce = false;
    ContainerGeometryKeeper m_geometryKeeper{*this};
    // Last: it goes first, before any of the state it reads.
    ContainerEventFilter m_eventFilter{*this};
};
