/*
 * Passes the main window's requests on to the login form, ring menus, toasts, hosting windows,
 * containers, navigator and search popup. Callers hold the panels as plain QWidget pointers, so
 * functions that need the concrete class back cast at run time and tolerate a mismatch. The one
 * state kept here is the replaceable maker of the search popup, shared by its setter and the
 * create function. The message dialog is assembled here from a list of button descriptions and
 * reports back only through their actions.
 */
#include "shell/mainframe/mainframehooks.h"

#include "assist/navigator/windownavigator.h"
#include "assist/search/universalsearch.h"
#include "assist/toast/notificationmanager.h"

#include "shell/keyrouting/inputstatereport.h"
#include "shell/login/loginform.h"
#include "widgets/menu/ringmenu.h"
#include "windows/containers/containermanager.h"
#include "windows/containers/modulecontainer.h"
#include "windows/hosting/hostingwindow.h"

#include <QDebug>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace NYX::MainFrameHooks {

QWidget *createLoginPanel(QMainWindow *mainFrame)
{
    return new LoginForm(mainFrame);
}

QString loginPanelUser(QWidget *loginPanel)
{
    // A null pointer or a widget of another class gives an empty user name.
    auto *panel = qobject_cast<LoginForm *>(loginPanel);
    return panel ? panel->user() : QString();
}

void installRingMenuFocusTracer()
{
    RingMenu::installFocusTracer();
}

void runSelfTestReport()
{
    NYX::InputStateReport::selfTestReport();
}

void setToastAnchor(QWidget *anchor)
{
    NotificationManager::instance()->setAnchorForm(anchor);
}

void showToast(const QString &message, int type, int durationMs)
{
    qDebug() << "toast" << type << durationMs << message;
    NotificationManager::instance()->showToast(message, type, durationMs);
}

void saveHostingWindows()
{
    HostingWindow::saveAll();
}

void saveModuleContainers()
{
    // With MDI off no container is saved, even if some still exist.
    if (!ContainerManager::instance()->isMdiEnabled())
        return;
    const QList<ModuleContainer *> modules = ContainerManager::instance()->moduleContainers();
    for (ModuleContainer *module : modules)
        module->saveSettings();
}

QWidget *createWindowNavigator()
{
    return new WindowNavigator;
}

namespace {

std::function<QWidget *()> &universalSearchFactory()
{
    // Built on the first call, so it does not depend on the start-up order of other globals. The
    // reference lets the setter change the object that createUniversalSearch reads.
    static std::function<QWidget *()> factory;
    return factory;
}

} // namespace

QWidget *createUniversalSearch()
{
    const std::function<QWidget *()> &factory = universalSearchFactory();
    // A registered maker's result is returned unchecked, null included.
    if (factory)
        return factory();
    // One popup for the process, without parent, kept to the end.
    UniversalSearch *search = UniversalSearch::instance();
    // An existing popup is reused; a new one is made only when instance() gives null.
    return search ? search : new UniversalSearch;
}

void setUniversalSearchFactory(std::function<QWidget *()> factory)
{
    universalSearchFactory() = std::move(factory);
}

void refreshWindowNavigator(QWidget *navigator)
{
    if (auto *panel = qobject_cast<WindowNavigator *>(navigator))
        panel->refresh();
}

namespace {

// The box icon of an icon name of the client's dialogs and of the server's message requests.
QMessageBox::Icon messageIcon(const QString &iconName)
{
    const QString name = iconName.toLower();
    if (name == QLatin1String("stop") || name == QLatin1String("error"))
        return QMessageBox::Critical;
    if (name == QLatin1String("warning"))
        return QMessageBox::Warning;
    if (name == QLatin1String("question"))
        return QMessageBox::Question;
    return QMessageBox::Information;
}

} // namespace

QWidget *showMessageDialog(QWidget *centreOn, const QPoint &topLeft, const QString &title,
                           const QString &text, const QString &iconName, const QList<DialogButton> &buttons)
{
    // The box has no parent, so centreOn only places it and does not own it.
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, nullptr,
                                Qt::Dialog | Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(messageIcon(iconName));
    for (const DialogButton &spec : buttons) {
        QPushButton *button = box->addButton(spec.text, QMessageBox::AcceptRole);
        // The first button in the list becomes the default, the one Enter presses.
        if (!box->defaultButton())
            box->setDefaultButton(button);
        button->setIcon(QIcon(QStringLiteral("pics:") + spec.iconName));
        button->setToolTip(spec.toolTip);
        if (!spec.shortcut.isEmpty())
            button->setShortcut(spec.shortcut);
        // Copied because show() returns at once and the caller's list may be gone by the time of
        // the click. An empty action just closes the box.
        const auto action = spec.action;
        QObject::connect(button, &QPushButton::clicked, box, [action] {
            if (action)
                action();
        });
    }
    // The size must be settled before centring. A 300 by 200 frame over a window at (100, 100) of
    // 800 by 600 goes to (350, 300).
    box->adjustSize();
    if (centreOn) {
        QRect frame = box->frameGeometry();
        frame.moveCenter(centreOn->geometry().center());
        box->move(frame.topLeft());
    } else {
        box->move(topLeft);
    }
    box->show();
    // The pointer dangles once the box is closed, so a caller that keeps it needs a QPointer.
    return box;
}

} // namespace NYX::MainFrameHooks
