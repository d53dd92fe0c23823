#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class ScreenHandler;

// The "Open Windows" panel: a tree of every visible 4GL program window of the client, grouped by business
// area (or by program), rebuilt every 2 s while shown. A click brings a window to the front. Entries keep
// guarded pointers: a window closed between two passes is never touched, a click on it refreshes. GUI
// thread.
class WindowNavigator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int refreshIntervalMs = 2000;
    static constexpr int groupIconSize = 12;

    explicit WindowNavigator(QWidget *parent = nullptr);
    ~WindowNavigator() override;

    // Brings the tree up to date with the live screen controllers' visible windows.
    void refresh();

    QTreeWidget *tree() const { return m_tree; }
    bool refreshTimerActive() const;

Q_SIGNALS:
    void windowActivateRequested(QWidget *window);
    void windowCloseRequested(QWidget *window);

public Q_SLOTS:
    void onRefreshTimer();
    void onWindowClosed(QWidget *window);
    void onWindowActivated(QWidget *window);
    void onItemClicked(QTreeWidgetItem *item, int column);
    void onItemDoubleClicked(QTreeWidgetItem *item, int column);
    void onCloseButtonClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct WindowEntry
    {
        QPointer<QWidget> window;
        QTreeWidgetItem *item = nullptr;
    };

    static QString entryText(QWidget *window);
    QTreeWidgetItem *groupItem(const QString &name, const QColor &colour);
    void activateEntry(QTreeWidgetItem *item);

    QTreeWidget *m_tree = nullptr;
    QLabel *m_header = nullptr;
    QTimer *m_refreshTimer = nullptr;
    int m_refreshInterval = refreshIntervalMs;
    QHash<QString, QTreeWidgetItem *> m_groupItems;
    QHash<QWidget *, WindowEntry> m_windowItems;
};
