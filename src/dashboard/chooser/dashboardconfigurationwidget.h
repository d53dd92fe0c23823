#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The tile chooser of one dashboard: lists the tiles the program offers that the user has not
// subscribed; ticked tiles are subscribed and shown when the window closes by any way but "Abbruch".
class DashboardConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    DashboardConfigurationWidget();

    void addItem(const QString &name, const QString &title, const QString &icon, const QString &runText,
                 bool subscribed);
    void saveSettings();
    QListWidget *listWidget() const { return m_listWidget; }
    // The name of the tile an item of the list offers.
    static QString tileName(const QListWidgetItem *item);

    QMap<QString, QString> m_titles;
    QMap<QString, QString> m_icons;
    QMap<QString, QString> m_runTexts;
    QString m_contextType;
    QString m_firma;
    QString m_db;

public slots:
    void closeWithoutSave();
    void filterItems(const QString &text);

signals:
    void updateItems();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QListWidgetItem *newItem(const QString &name, const QString &title, const QString &icon) const;
    bool isListed(const QString &name) const;
    void insertSorted(QListWidgetItem *item);
    QObject *matchingController(QObject **view) const;

    QListWidget *m_listWidget;
    QLineEdit *m_filterEdit;
    bool m_closingWithoutSave = false;
};
