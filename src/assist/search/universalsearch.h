#pragma once

#include "assist/search/searchitem.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QStandardItemModel;

// The quick-open popup of Ctrl+K: a search field over at most ten entries of three lists (recent records
// from the store, the start menu's commands, the client's own commands), filtered by substring as the user
// types. Choosing an entry only emits a signal. One per process, without parent, created on first use and
// kept to the end; other parts reach it through instance(). GUI thread (addRecentRecord: any thread).
class UniversalSearch : public QWidget
{
    Q_OBJECT

public:
    static constexpr int popupWidth = 500;
    static constexpr int maximumShown = 10;
    static constexpr int rowHeight = 36;
    static constexpr int listExtraHeight = 50;
    static constexpr int listMinimumHeight = 200;
    static constexpr int listMaximumHeight = 400;
    static constexpr int focusRecheckMs = 100;

    // The roles of an entry row's data (after Qt::UserRole).
    enum Role {
        KindRole = Qt::UserRole + 1,
        NrKennungRole,
        ProgramRole,
        ActionRole,
        SubtitleRole,
        GroupRole,
        TableNameRole,
        SeriellRole,
    };

    explicit UniversalSearch(QWidget *parent = nullptr);
    ~UniversalSearch() override;

    // The popup, or null before it is created.
    static UniversalSearch *instance();

    // Prepares (style, recent records, empty query), centres on the primary screen and shows the popup.
    Q_INVOKABLE void showSearch();

    Q_INVOKABLE void addNavigationItem(const QString &program, const QString &title, const QString &group);
    Q_INVOKABLE void clearNavigationItems();

    // Stores a recent record (from any thread) and has the popup, when there is one, reload its list.
    static void addRecentRecord(const QString &firma, const QString &userId, const QString &program,
                                const QString &tableName, int seriell, const QString &id,
                                const QString &text);

    // Remembers the company; a different one reloads the recent records.
    void setCompany(const QString &company);
    QString company() const { return m_company; }

    void loadRecentItems();
    void updateResults(const QString &query);
    void applyStyle();

    QLineEdit *searchField() const { return m_searchField; }
    QListView *resultList() const { return m_resultList; }
    QStandardItemModel *resultModel() const { return m_model; }
    QList<SearchItem> recentItems() const { return m_recentItems; }
    QList<SearchItem> navigationItems() const { return m_navigationItems; }

Q_SIGNALS:
    void navigationRequested(const QString &program);
    void recentRecordSelected(const QString &program, const QString &tableName, int seriell,
                              const QString &nrKennung);
    void commandRequested(const QString &action);

public Q_SLOTS:
    void onSearchTextChanged(const QString &text);
    void onItemActivated(const QModelIndex &index);
    void onItemClicked(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void appendHeaderRow(const QString &text);
    void appendItemRow(const SearchItem &item);
    void moveCurrent(int step);
    bool openCurrent();
    void onFocusChanged(QWidget *now);

    QLineEdit *m_searchField = nullptr;
    QListView *m_resultList = nullptr;
    QStandardItemModel *m_model = nullptr;
    QLabel *m_hintLabel = nullptr;
    QList<SearchItem> m_recentItems;
    QList<SearchItem> m_navigationItems;
    QList<SearchItem> m_commandItems;
    QString m_company;
};
