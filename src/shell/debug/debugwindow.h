#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTextEdit;

// The debug window of the function-trace mode (-D): shows the protocol text the main window hands it
// and searches it forwards and backwards. Closing only hides it and clears the view; showing it again
// restores everything collected.
//
// The main window creates it (createFor) and feeds it from its slot "debugText"; the protocol layer
// never touches it.
class DebugWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DebugWindow(QWidget *parent = nullptr);

    // Creates the window with the main window as parent, connects debugClose() to the parent's slot
    // debugClose() when it has one, and shows it when show is true.
    static DebugWindow *createFor(QWidget *mainWindow, bool show);

    QString collectedText() const { return m_collected; }

signals:
    void debugClose();

public slots:
    void debugOut(const QString &debugtext);
    void forwardsearch();
    void backwardsearch();
    void clear();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QTextEdit *m_view = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPushButton *m_backwardButton = nullptr;
    QPushButton *m_forwardButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QString m_collected;
};
