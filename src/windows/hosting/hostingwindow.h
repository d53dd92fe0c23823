#pragma once

#include "widgets/tabhost.h"
#include "windows/hosting/hostingattachinfo.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class FglForm;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class WindowController;

// A top-level window that shows the windows of one program, and of the programs it started with RUN, as
// tabs: a strip of tabs along the top, a header band in the brand colour with the header picture and the
// customer's logo, and a scrollable page with the current tab's form. Used while module containers are
// off. The user switches tabs with the mouse, Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+1 to Ctrl+9, drags a tab
// (with the tabs of the programs run from it) into another hosting window or out into a new one, and
// closes tabs through the form lifecycle: a close button never removes a tab by itself, the tab goes
// when the program has closed its window.
//
// The window fits itself to its content within the screen's available area, remembers its geometry in
// settings.ini under a group made from its first form's name, and deletes itself when its last form
// leaves. A menu window (the master menu's) is a plain framed window without the tab strip.
//
// GUI thread only, except saveAll.
class HostingWindow : public QWidget, public TabHost
{
    Q_OBJECT

public:
    static constexpr int tabStripHeight = 32;
    static constexpr int headerBandHeight = 55;
    static constexpr int headerPictureHeight = 25;
    static constexpr int logoHeight = 45;
    // Room kept around a widget that is scrolled into view.
    static constexpr int focusScrollMargin = 50;
    // The drag of a tab carries only this mark; the form travels in the process-wide drag state.
    static constexpr const char *tabMimeType = "application/x-nyx-hosting-tab";

    explicit HostingWindow(bool menuWindow, QWidget *parent = nullptr);
    ~HostingWindow() override;

    bool isMenuWindow() const { return m_menuWindow; }

    // Adds the form as the current tab. parentHandler is the program's run parent (null when none);
    // parentWaits is false for a RUN of mode 2.
    void addForm(FglForm *form, WindowController *parentHandler, bool parentWaits);
    // The worker of addForm and of tab moves; nothing for a null form or one hosted already.
    void insertForm(FglForm *form, HostingAttachInfo info);
    // Takes the form out (to move it elsewhere): no parent, not tab-hosted. The window closes when it was
    // the last one.
    void removeForm(FglForm *form);
    // Drops the tab of a closing or destroyed form and makes the successor current (the last other tab
    // of its program, else of its waiting run parent); false when the form is not hosted here. The form
    // is never dereferenced, so a form being destroyed may be passed.
    bool takeTab(FglForm *form);

    FglForm *activeForm() const;
    void setCurrentForm(QWidget *form);
    QList<FglForm *> hostedForms() const { return m_forms; }
    bool hosts(const QObject *form) const;
    int tabIndexOf(const QWidget *widget) const;
    FglForm *formAtTab(int index) const;
    QTabBar *tabBar() const { return m_tabBar; }
    QString settingsKey() const { return m_settingsKey; }

    // Enlarges the window for its content (a form that grew), except in a direction that scrolls.
    void growBy(const QSize &delta);
    // The page size the current form has in normal window state.
    QSize normalContentSize() const;
    // Recomputes the header logo from the hosted forms' programs.
    void updateLogo();

    // Saves every visible hosting window with forms, and its forms' own settings. From any thread: off
    // the GUI thread the work runs there and the caller waits.
    static void saveAll();

    // Runs the drag of the form's tab and its outcome (move into another window or a new one).
    void startTabDrag(FglForm *form);
    // The outcome of a tab drag that ended with the cursor at the given place: dropped on another
    // window's strip (target), the form and the tabs it takes along move there; dropped outside every
    // strip (no target), they move into a new window at the cursor, unless they are all of this window's
    // tabs. Returns the window they moved to, or null when nothing moved.
    HostingWindow *finishTabDrag(FglForm *form, HostingWindow *target, const QPoint &cursor);

    // The forms a drag of the form's tab takes along: the form, then every later tab whose program is the
    // form's program or was run from it (directly or further down).
    QList<FglForm *> formsToMove(FglForm *form) const;
    // Moves the forms, in order and with how they came in, into the target window (the outcome of a drop).
    void moveForms(const QList<FglForm *> &forms, HostingWindow *target);
    // The logo now shown in the header band; empty for the default logo.
    QString currentLogo() const { return m_currentLogo; }

    // TabHost
    void growForContent(const QSize &delta) override { growBy(delta); }
    QSize normalPageSize() const override { return normalContentSize(); }
    void refreshLogo() override { updateLogo(); }
    bool hostsTab(const QObject *form) const override { return hosts(form); }

    // The hosting window a form is a tab of, or null.
    static HostingWindow *hostOf(const QWidget *form);

public Q_SLOTS:
    void onTabChanged(int index);
    void onTabCloseRequested(int index);
    void onFormClosed(FglForm *form);
    void onFormDestroyed(QObject *object);
    void fitToContent();
    void refreshTabTexts();
    void syncWindowTitle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupUi();
    void applySafeAreaMargins();
    void trackScreen();
    void resizeWithinScreen(const QSize &desired);
    QSize availableContentSize() const;
    int chromeHeight() const;
    void saveGeometry();
    void restoreGeometry();
    void setLogo(const QString &path);
    void afterFormRemoved();
    void focusChanged(QWidget *old, QWidget *now);
    bool handleTabKey(QKeyEvent *event);
    bool handleApplicationKey(QObject *watched, QEvent *event);
    bool handleStripEvent(QObject *watched, QEvent *event);
    WindowController *runParentOf(WindowController *handler) const;
    void disconnectForm(FglForm *form);
    void saveNow();
    static void saveAllNow();
    static QPixmap renderSvgToHeight(const QString &path, int height);
    static void clearGraphicsEffects(QWidget *widget);
    static bool isKdeDesktop();

    class TabKeyFilter;
    TabKeyFilter *m_keyFilter = nullptr;
    bool m_menuWindow;
    QWidget *m_titleBar = nullptr;
    QTabBar *m_tabBar = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_logoLabel = nullptr;
    QWidget *m_dropIndicator = nullptr;

    QList<FglForm *> m_forms;
    QHash<const QObject *, HostingAttachInfo> m_attachInfo;
    QSize m_normalViewportSize;
    QSize m_pendingSize;
    bool m_widthScrolls = false;
    bool m_heightScrolls = false;
    int m_dragTabIndex = -1;
    QPoint m_pressPos;
    bool m_titleDragArmed = false;
    QString m_currentLogo;
    bool m_logoShown = false;
    QString m_settingsKey;
    QPointer<QWidget> m_lastFocus;
    bool m_screenTracked = false;
    QPointer<QObject> m_trackedScreen;
};
