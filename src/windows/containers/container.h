#pragma once

#include "forms/formcontainer.h"

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QMdiSubWindow;
class QSize;

// A top-level window that holds program windows: the master container or the module container of one
// company and module context. Besides its identity it gives every such window two behaviours:
// - magnetic snapping: moved close to the edge of another visible container it docks against it with a
//   gap of 5 px and stays linked; a cluster of linked containers moves together;
// - a guard against geometry feedback loops: a window that keeps jumping between the same few geometries
//   is frozen in size for 4 s, snapping pauses, and one "geomloop" incident is filed.
// The module container derives from it and chooses which sub-window becomes active when one closes.
// GUI thread only.
class Container : public QWidget, public FormContainer
{
    Q_OBJECT

public:
    enum State { Loose = 0, Snapped = 1, Grouped = 2 };
    Q_ENUM(State)
    enum Type { Master = 0, Module = 1 };
    Q_ENUM(Type)
    // The side of the target on which this container sits.
    enum SnapEdge { NoSnap = 0, SnapLeft = 1, SnapRight = 2, SnapTop = 3, SnapBottom = 4 };
    Q_ENUM(SnapEdge)

    // The context id of the master container (an empty context id means the same).
    static constexpr const char *masterContextId = "master";

    static constexpr int snapGap = 5;
    static constexpr int snapDistance = 20;
    static constexpr int unsnapDrift = 40;
    static constexpr int moveEchoMs = 200;
    static constexpr int moveEchoPx = 4;
    static constexpr int showSettleMs = 500;
    static constexpr int loopWindowMs = 1500;
    static constexpr int loopHistory = 8;
    static constexpr int loopRevisitTolerance = 2;
    static constexpr int loopRevisitsToFire = 12;
    static constexpr int loopCooldownMs = 4000;
    static constexpr int transitionHistory = 16;
    static constexpr int groupEscapeMs = 2000;

    Container(const QString &contextId, const QString &companyId, QWidget *parent = nullptr,
              Type type = Module);
    ~Container() override;

    Type type() const { return m_type; }
    State state() const { return m_state; }
    QString contextId() const { return m_contextId; }
    QString companyId() const { return m_companyId; }
    QString title() const { return m_title; }
    // A module container: the context id is neither empty nor "master" (case-sensitive).
    bool isModuleContainer() const;

    void setTitle(const QString &title);
    void setState(State state);
    // Leaves the snap target (only while it is alive).
    void unsnap();
    // Leaves the container group (only while one is set).
    void leaveGroup();

    Container *snappedTo() const { return m_snappedTo.data(); }
    int snapEdge() const { return m_snapEdge; }
    QStringList transitions() const { return m_transitions; }
    bool isDamped() const { return m_damped; }
    bool incidentFiled() const { return m_incidentFiled; }

    // Where this container, at the proposed top-left position, docks against another visible container
    // of the manager's list; false when none is near.
    struct SnapResult
    {
        bool found = false;
        QPoint position;
        Container *target = nullptr;
        SnapEdge edge = NoSnap;
    };
    SnapResult findSnapTarget(const QPoint &proposed) const;
    // This container and every visible container linked to it, directly or through others.
    QList<Container *> snapCluster();

    // The sub-window to activate once closing goes, or null. outIndex receives -1 when the active
    // sub-window is to stay, -2 when the MDI area's own order decides, else the successor's position. This
    // base keeps no order of its own: -2 and null.
    virtual QMdiSubWindow *closeSuccessor(QMdiSubWindow *closing, bool wasActive, int *outIndex);

    // What a form asks of the container that holds it. This base has no MDI area: it refits nothing,
    // knows no visually maximised sub-window and shows no customer logo.
    QWidget *containerWidget() override { return this; }
    QString formContextId() const override { return m_contextId; }
    bool holdsModuleForms() const override { return isModuleContainer(); }
    void refitSubWindow(QWidget *form, const QSize &target) override;
    bool isVisuallyMaximized(const QMdiSubWindow *subWindow) const override;
    void setCustomerLogo(const QString &path) override;
    // The value rounded down to a whole number of the smallest pixel step that is whole at the ratio.
    static int alignToDevicePixelStep(int value, qreal devicePixelRatio);

Q_SIGNALS:
    void stateChanged(Container::State newState);
    void titleChanged(const QString &newTitle);
    void aboutToClose();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // The loop guard, run on every move and resize.
    void checkGeometryLoop();
    // The container animates its own geometry (the way back from a visual maximise): its frames are not a
    // feedback loop, and the guard starts afresh once the animation is over.
    virtual bool animatesOwnGeometry() const { return false; }

private:
    void moveCluster(const QPoint &delta);
    void moveProgrammatically(const QPoint &target);
    QString buildLoopReport(const QRect &current, int dx, int dy, int dw, int dh, const QString &kind,
                            int reversals) const;
    static QString stateName(State state);

    Type m_type;
    State m_state = Loose;
    QString m_contextId;
    QString m_companyId;
    QString m_title;
    QPointer<Container> m_snappedTo;
    int m_snapEdge = NoSnap;
    QWidget *m_group = nullptr;
    bool m_dragging = false;
    QPoint m_pressPosition;
    bool m_adjusting = false;
    QElapsedTimer m_groupCooldownTimer;
    QList<QRect> m_recentGeometries;
    int m_oscRevisits = 0;
    bool m_incidentFiled = false;
    bool m_damped = false;
    QElapsedTimer m_oscWindowTimer;
    QElapsedTimer m_cooldownTimer;
    QStringList m_transitions;
    QElapsedTimer m_transitionClock;
    QElapsedTimer m_progMoveTimer;
    QPoint m_moveTarget;
    QElapsedTimer m_shownTimer;
};
