/*
 * Keeps debug text in two places: a string that collects everything and a text view that is filled
 * only while the window is visible. Showing the window rebuilds the view from the string, so text
 * that arrived in between is not lost. The searches work on the view alone, starting at its
 * cursor.
 */
#include "shell/debug/debugwindow.h"

#include "core/log/functiontrace.h"
#include "protocol/trace/debugtextsearch.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr char traceClass[] = "DebugWindow";

} // namespace

DebugWindow::DebugWindow(QWidget *parent)
    : QDialog(parent)
{
    NYX::traceFunction(traceClass, "DebugWindow", "QWidget *parent");
    m_view = new QTextEdit(this);
    m_view->setReadOnly(true);
    m_searchField = new QLineEdit(this);
    m_backwardButton = new QPushButton(tr("Backward"), this);
    m_forwardButton = new QPushButton(tr("Forward"), this);
    m_clearButton = new QPushButton(tr("Clear"), this);
    // Return in the search field searches backwards.
    m_backwardButton->setDefault(true);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchField);
    searchRow->addWidget(m_backwardButton);
    searchRow->addWidget(m_forwardButton);
    searchRow->addWidget(m_clearButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(searchRow);

    connect(m_backwardButton, &QPushButton::clicked, this, &DebugWindow::backwardsearch);
    connect(m_forwardButton, &QPushButton::clicked, this, &DebugWindow::forwardsearch);
    connect(m_clearButton, &QPushButton::clicked, this, &DebugWindow::clear);
}

DebugWindow *DebugWindow::createFor(QWidget *mainWindow, bool show)
{
    auto *window = new DebugWindow(mainWindow);
    // A connect by name to a slot that does not exist fails only at run time with a warning, so
    // the parent is asked first.
    if (mainWindow && mainWindow->metaObject()->indexOfSlot("debugClose()") >= 0) {
        connect(window, SIGNAL(debugClose()), mainWindow, SLOT(debugClose()));
    }
    if (show) {
        window->show();
    }
    return window;
}

void DebugWindow::debugOut(const QString &debugtext)
{
    NYX::traceFunction(traceClass, "debugOut", "QString debugtext");
    m_collected += debugtext;
    // A hidden view needs no text, since showEvent replaces its whole content.
    if (isVisible()) {
        m_view->append(debugtext);
    }
}

void DebugWindow::forwardsearch()
{
    NYX::traceFunction(traceClass, "forwardsearch", "");
    const QTextCursor found =
        DebugTextSearch::forward(m_view->document(), m_view->textCursor(), m_searchField->text());
    if (!found.isNull()) {
        // The hit becomes the new cursor, so pressing the button again goes on from there. Without
        // a hit the cursor stays where it was.
        m_view->setTextCursor(found);
    }
}

void DebugWindow::backwardsearch()
{
    NYX::traceFunction(traceClass, "backwardsearch", "");
    const QTextCursor found =
        DebugTextSearch::backward(m_view->document(), m_view->textCursor(), m_searchField->text());
    if (!found.isNull()) {
        m_view->setTextCursor(found);
    }
}

void DebugWindow::clear()
{
    NYX::traceFunction(traceClass, "clear", "");
    m_view->clear();
    // The string must go too, or the next show would bring the cleared text back.
    m_collected.clear();
}

void DebugWindow::closeEvent(QCloseEvent *event)
{
    NYX::traceFunction(traceClass, "closeEvent", "QCloseEvent *event");
    // Only the view is emptied; the collected string stays for the next showEvent.
    m_view->clear();
    Q_EMIT debugClose();
    QDialog::closeEvent(event);
}

void DebugWindow::showEvent(QShowEvent *event)
{
    NYX::traceFunction(traceClass, "showEvent", "QShowEvent *event");
    m_view->setPlainText(m_collected);
    QDialog::showEvent(event);
}
