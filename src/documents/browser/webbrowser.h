#pragma once

#include "documents/browser/mywebbrowser.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

class QLineEdit;
class QPrinter;
class QProgressBar;
class QToolBar;

// The client's own browser window: one web view with navigation, location and search bars, zoom,
// printing and saving of local files. Pages the server placed in the exchange folder can be named by
// their bare file name. Local and help pages follow the dark theme; every page gets the window's style.
class WebBrowser : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr double zoomStep = 0.1;
    static constexpr double maximumZoom = 3.0;
    static constexpr double minimumZoom = 0.25;
    static constexpr int statusMessageMs = 2000;
    static constexpr int failureMessageMs = 3000;

    explicit WebBrowser(QWidget *parent = nullptr);

    void createBrowser();
    void loadUrl(const QUrl &url);
    void closeBrowser();

    MyWebBrowser *view() const { return m_view; }
    QString address() const { return m_address; }
    double zoomFactor() const { return m_zoomFactor; }
    QLineEdit *locationEdit() const { return m_locationEdit; }
    QToolBar *searchBar() const { return m_searchBar; }
    void setHelpOrigin(const QUrl &origin) { m_helpOrigin = origin; }
    QUrl helpOrigin() const { return m_helpOrigin; }

    // The style sheet injected into pages, and the script that adds it.
    static QString pageStyleRules(bool dark);
    static QString styleScript(bool dark);
    // Whether a page at the URL gets the dark rules while the dark theme is on: local files and resources,
    // and the help-chat service's pages.
    static bool takesDarkStyle(const QUrl &url, const QString &helpBaseUrl);
    // Prints the local file the window shows (its content, not the view); false without one.
    bool printLocalFile(QPrinter *printer);

    // The location bar's rule: "http://" in front unless the text begins with "http://" or "https://".
    static QString completedLocation(const QString &text);

public Q_SLOTS:
    void printpage();
    void searchForward(const QString &text);
    void searchBackward(const QString &text);
    void adjustLocation();
    void changeLocation();
    void adjustTitle(const QString &title);
    void setProgress(int progress);
    void finishLoading(bool ok);
    void saveAsFile();
    void increaseSize();
    void decreaseSize();
    void resetSize();
    void openSearch();
    void forBackSearch(const QString &direction);

Q_SIGNALS:
    // A message box of the window is up (tests look at it).
    void messageShown(QWidget *dialog);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setNavigationIcons();
    void applyBrowserTheme();
    void applyZoom(double zoom);
    QString localFileText() const;

    QString m_address;
    QPointer<MyWebBrowser> m_view;
    QLineEdit *m_locationEdit = nullptr;
    QToolBar *m_navigationBar = nullptr;
    QProgressBar *m_loadProgressBar = nullptr;
    double m_zoomFactor = 1.0;
    QUrl m_helpOrigin;
    QString m_lastSearchText;
    QToolBar *m_searchBar = nullptr;
    bool m_dark = false;
};
