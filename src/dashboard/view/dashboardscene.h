#pragma once

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

class DashboardConfigurationWidget;
class DashboardItem;
class DashboardView;
class QGraphicsProxyWidget;

// The scene of one dashboard: its tiles in display order, the register of tile names shown, the tile
// chooser, and the mouse handling that turns a click into a launch, a drag into a new order and the
// remove button into an unsubscription.
class DashboardScene : public QGraphicsScene
{
    Q_OBJECT

public:
    static constexpr int dragDistance = 10;

    explicit DashboardScene(QObject *parent = nullptr);
    ~DashboardScene() override;

    QList<QGraphicsProxyWidget *> &tiles() { return m_tiles; }
    const QList<QGraphicsProxyWidget *> &tiles() const { return m_tiles; }
    // The tile list's entries in order that hold a tile.
    QList<DashboardItem *> tileItems() const;
    static DashboardItem *tileOf(const QGraphicsProxyWidget *proxy);
    QGraphicsProxyWidget *proxyOf(const QString &name) const;

    void registerTile(const QString &name, const QString &text);
    bool isRegistered(const QString &name) const { return m_registered.contains(name); }
    void addConfigItem(const QString &name, const QString &title, const QString &iconName, const QString &runText,
                       bool subscribed);
    DashboardConfigurationWidget *chooser() const { return m_chooser; }

    Q_INVOKABLE void removeWidgetByName(const QString &name);
    void launchTileProgram(DashboardItem *tile);
    void sendOrderUpdate();

signals:
    void updateItems();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    DashboardView *view() const;
    void takeOut(QGraphicsProxyWidget *proxy, DashboardItem *tile);
    void removeByButton(QGraphicsProxyWidget *proxy, DashboardItem *tile);
    int dropSlot(const QGraphicsProxyWidget *dropped) const;
    void clearDrag();

    QList<QGraphicsProxyWidget *> m_tiles;
    QHash<QString, QString> m_registered;
    DashboardConfigurationWidget *m_chooser = nullptr;
    QPointer<QGraphicsProxyWidget> m_pressed;
    QPointF m_pressPos;
    QPointF m_grabOffset;
    bool m_dragging = false;
};
