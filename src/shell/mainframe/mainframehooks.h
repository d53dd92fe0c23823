#pragma once

#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class QMainWindow;
class QWidget;

// What the main window uses of subsystems that are built on their own: the login panel, the client's
// message dialog, toasts, the hosting windows and module containers, the window navigator and the
// self-test report. Each function hands the main window's request to its subsystem.
namespace NYX::MainFrameHooks {

// The login panel, created with the main window as parent; it becomes the central widget.
QWidget *createLoginPanel(QMainWindow *mainFrame);
// The text of the login panel's user field.
QString loginPanelUser(QWidget *loginPanel);

// Tracks the focus for the ring menus; installed once by the main window.
void installRingMenuFocusTracer();

// The manual self-test incident (Ctrl+Alt+Shift+D).
void runSelfTestReport();

// Toasts: the widget toasts are stacked over, and one toast (type 0 success, 1 error, 2 warning, 3 info).
void setToastAnchor(QWidget *anchor);
void showToast(const QString &message, int type, int durationMs);

// Saving the window model before a quit.
void saveHostingWindows();
void saveModuleContainers();

// The window navigator: created on first use (null while there is none), refreshed when shown.
QWidget *createWindowNavigator();
void refreshWindowNavigator(QWidget *navigator);

// The universal search popup (UniversalSearch, or what a registered maker gives), created without parent
// on first use. The main window connects its signals by name: commandRequested(QString),
// navigationRequested(QString), recentRecordSelected(QString,QString,int,QString), and shows it with
// its slot showSearch().
QWidget *createUniversalSearch();
// Tests register a stand-in maker here; an empty function gives the real popup again.
void setUniversalSearchFactory(std::function<QWidget *()> factory);

// The client's message dialog: stays on top, is shown without waiting and deletes itself when closed.
struct DialogButton
{
    QString text;
    QString iconName; // a picture of the "pics" search path, e.g. "ok_gruen.png"
    QString toolTip;
    QKeySequence shortcut;
    std::function<void()> action; // run when the button is pressed; the dialog closes afterwards
};
// Centred on centreOn's geometry, or with its top-left corner at topLeft when centreOn is null. The icon
// name picks the box icon, ignoring case: "stop" or "error" critical, "warning", "question", any other
// information.
QWidget *showMessageDialog(QWidget *centreOn, const QPoint &topLeft, const QString &title,
                           const QString &text, const QString &iconName, const QList<DialogButton> &buttons);

} // namespace NYX::MainFrameHooks
