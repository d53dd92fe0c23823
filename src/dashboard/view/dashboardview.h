#pragma once

#include <QGraphicsView>
#include <QJsonObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class DashboardItem;
class DashboardScene;
class QGraphicsItem;
class QGraphicsProxyWidget;
class QTimer;

// A strip of live tiles in a form. Lays the tiles out in rows, asks the server for fresh figures on a
// timer while it is visible, and applies the updates that come back for its own tiles.
class DashboardView : public QGraphicsView
{
    Q_OBJECT
    Q_PROPERTY(QString firma READ firma CONSTANT)
    Q_PROPERTY(QString db READ db CONSTANT)

public:
    static constexpr int rowStart = 21;
    static constexpr int gap = 12;
    static constexpr int relayoutDelayMs = 50;
    static constexpr int defaultRefreshSec = 60;

    DashboardView(const QString &firma, const QString &db, const QString &contextType, QWidget *parent = nullptr);
    ~DashboardView() override;

    QString firma() const { return m_firma; }
    QString db() const { return m_db; }
    QString contextType() const { return m_contextType; }
    QString contextValue() const { return m_contextValue; }
    void setContextValue(const QString &value) { m_contextValue = value; }
    DashboardScene *dashboardScene() const { return m_scene; }
    QStringList storedTileOrder() const { return m_tileOrder; }

    QPoint nextTilePosition(const QSize &tileSize) const;
    void addWidgetToScene(DashboardItem *tile, const QPoint &point, const QString &runText);
    void updateTileInScene(QGraphicsProxyWidget *proxy, const QString &iconName, const QString &title,
                           const QString &runText);
    void saveTileOrder();
    void startPeriodicRefresh(int seconds);
    bool isRefreshRunning() const;

    Q_INVOKABLE void removeWidgetByName(const QString &name);

public slots:
    void refreshItems();
    void updateItems();
    // controller: the program whose connection carried the update (null: made in the client itself).
    void onDashboardDataReceived(const QJsonObject &data, QObject *controller = nullptr);
    void onBackgroundServiceError(const QString &requestId, const QString &message);
    void sendRefreshRequest();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // An update reaches the view only from its own connection or from one whose dashboard shows the
    // same company and database; an update from no connection (made in-process) reaches every view.
    bool acceptsUpdateFrom(QObject *controller) const;
    void applyElement(DashboardItem *tile, const QJsonObject &element);
    // Whether these items are the topmost of the scene's top-level items, in this order from below.
    bool stackedOnTopInOrder(const QList<QGraphicsItem *> &items) const;

    QString m_firma;
    QString m_db;
    QString m_contextType;
    QString m_contextValue;
    QStringList m_tileOrder;
    QPoint m_nextPosition{rowStart, 0};
    DashboardScene *m_scene = nullptr;
    QTimer *m_relayout = nullptr;
    QTimer *m_refresh = nullptr;
};
