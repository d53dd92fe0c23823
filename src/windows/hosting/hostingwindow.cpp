/*
 * Shows several forms as tabs of one top-level window, or in a menu window whose tab strip is
 * hidden. insertForm() enters a form into m_forms, m_attachInfo, the stack and the tab bar, whose
 * tab data holds the form's pointer. A form leaves alive through removeForm(), or after its end
 * through takeTab(), which also picks the next tab; without forms the window closes.
 * fitToContent() decides what scrolls and resizeWithinScreen() keeps growth on the screen.
 * Position and size are stored under a key taken from the first form. A tab drag joins its source
 * and target window through two process-wide pointers.
 */
#include "windows/hosting/hostingwindow.h"

#include "core/geometry/virtualdesktop.h"
#include "core/geometry/windowgeometry.h"
#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "windows/hosting/tabsuccessor.h"
#include "windows/hosting/tabtitles.h"
#include "windows/lifecycle/formlifecyclemanager.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"
#include "windows/util/framepositioner.h"
#include "windows/util/svgpixmap.h"
#include "windows/windowcontroller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const char traceClass[] = "HostingWindow";
const QLatin1StringView kSettingsLog("settings.log");
const QLatin1StringView kHeaderPicture(":pics/svg/korvel_erp_header.svg");
const QLatin1StringView kDefaultLogoDark(":pics/svg/korvel_logo_dark.svg");
const QLatin1StringView kDefaultLogoLight(":pics/svg/korvel_logo_light.svg");
const QLatin1StringView kWidthKey("width");
const QLatin1StringView kHeightKey("height");
const QLatin1StringView kPosXKey("posX");
const QLatin1StringView kPosYKey("posY");
const QLatin1StringView kMaximizedKey("windowIsMaximized");
constexpr int kMinStoredSize = 50;
constexpr int kHeaderMargin = 15;
constexpr int kMaxWidgetSize = 16777215;
// The system caption buttons take room of 1.5 times the safe-area top each.
constexpr double kCaptionButtonWidthFactor = 1.5;
constexpr int kCaptionButtonCount = 3;
// Where a window made by dropping a tab outside lands, relative to the cursor.
const QPoint kDetachOffset(40, 10);
constexpr int kIndicatorAlpha = 70;

// The tab drag in progress (one at a time in the process).
QPointer<FglForm> &draggedForm()
{
    static QPointer<FglForm> form;
    return form;
}

// Written by the window that accepts the drop and read by the source window once the drag has
// ended. As a QPointer it turns null if that window is destroyed in between.
QPointer<HostingWindow> &dropTarget()
{
    static QPointer<HostingWindow> target;
    return target;
}

// In these states size() is not the size the user gave the normal window, so callers neither
// resize the window nor take its size as the one to return to.
bool isSpecialState(const QWidget *window)
{
    return window->isMaximized() || window->isMinimized() || window->isFullScreen();
}

QString formTitle(const FglForm *form)
{
    return form ? form->windowTitle() : QString();
}

// The values of a geometry group, written in one go: a maximised window keeps its normal rectangle and
// the maximised mark.
QVariantHash geometryValues(const QString &group, const QRect &rect, bool maximized)
{
    QVariantHash values;
    // Width and height are stored together or not at all: 800x40 stores neither, because 40 is
    // below the minimum.
    if (rect.width() >= kMinStoredSize && rect.height() >= kMinStoredSize) {
        values.insert(kWidthKey, QString::number(rect.width()));
        values.insert(kHeightKey, QString::number(rect.height()));
    }
    // A negative coordinate drops both position values, while the size above is still stored. A
    // rectangle at -8,20 of 800x600 gives width and height alone.
    if (rect.isValid() && rect.x() >= 0 && rect.y() >= 0) {
        values.insert(kPosXKey, QString::number(rect.x()));
        values.insert(kPosYKey, QString::number(rect.y()));
    }
    // The mark is set to 0 only where the group already has it, so a window that was never stored
    // as maximised gets no such key.
    if (maximized)
        values.insert(kMaximizedKey, QStringLiteral("1"));
    else if (NYX::readSettingsGroup(group).contains(kMaximizedKey))
        values.insert(kMaximizedKey, QStringLiteral("0"));
    return values;
}

// The method is named without parentheses and must take no arguments. Looking it up in the
// meta-object first lets a form without it be skipped quietly, where invokeMethod() would print a
// warning.
void invokeIfPresent(QObject *object, const char *method, Qt::ConnectionType type)
{
    if (!object)
        return;
    const QByteArray signature = QByteArray(method) + "()";
    if (object->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(object, method, type);
}

} // namespace

// The window's keys, seen on the application before any widget has them.
class HostingWindow::TabKeyFilter : public QObject
{
public:
    explicit TabKeyFilter(HostingWindow *window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    // Returning true ends the delivery, so a key that switched the tab does not reach the focused
    // widget as well.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return m_window->handleApplicationKey(watched, event);
    }

private:
    HostingWindow *m_window;
};

// The menu window gets neither the strip's safe-area handling nor the key filter, so m_keyFilter
// may be unset later. setupUi() has to come before applySafeAreaMargins(), which uses the title
// bar and the tab bar.
HostingWindow::HostingWindow(bool menuWindow, QWidget *parent)
    : QWidget(parent)
    , m_menuWindow(menuWindow)
{
    if (m_menuWindow) {
        setWindowFlags(Qt::Window);
    } else {
        Qt::WindowFlags flags = Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                Qt::WindowCloseButtonHint;
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
        // The client area reaches under the system title bar, whose caption buttons stay.
        flags |= Qt::CustomizeWindowHint | Qt::ExpandedClientAreaHint | Qt::NoTitleBarBackgroundHint;
        setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
#endif
        setWindowFlags(flags);
    }
    // An accepted close also deletes the window, so code that may close it has to guard later use
    // of its members.
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi();

    if (!m_menuWindow) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
        // winId() forces the native window into being. Before the first show windowHandle() would
        // otherwise be null, and the margin signal could not be connected.
        winId();
        if (QWindow *handle = windowHandle()) {
            handle->setFlags(handle->flags() & ~Qt::WindowTitleHint);
            connect(handle, &QWindow::safeAreaMarginsChanged, this, &HostingWindow::applySafeAreaMargins);
        }
        setWindowFlags(windowFlags() & ~Qt::WindowTitleHint);
#endif
        applySafeAreaMargins();
        m_keyFilter = new TabKeyFilter(this);
        // Installed on the application, the filter sees the events of other windows too;
        // handleApplicationKey() narrows them down to this one.
        qApp->installEventFilter(m_keyFilter);
    }
    connect(FormLifecycleManager::instance(), &FormLifecycleManager::formClosed, this,
            &HostingWindow::onFormClosed);
}

HostingWindow::~HostingWindow()
{
    // The hosted forms and the focus go while the base class tears the children down: nothing may reach
    // this window's members then.
    for (FglForm *form : std::as_const(m_forms))
        disconnect(form, nullptr, this, nullptr);
    m_forms.clear();
    m_attachInfo.clear();
    if (qApp) {
        // The filter is a child and lives until the base class deletes the children. Removing it
        // here keeps key events from reaching a window that is already half destroyed.
        if (m_keyFilter)
            qApp->removeEventFilter(m_keyFilter);
        disconnect(qApp, nullptr, this, nullptr);
    }
    disconnect(FormLifecycleManager::instance(), nullptr, this, nullptr);
}

// --- Construction ------------------------------------------------------------------------------------

bool HostingWindow::isKdeDesktop()
{
    // The environment is read once per process; a later change of the variable has no effect.
    static const bool kde =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"), Qt::CaseInsensitive);
    return kde;
}

// Builds the window from top to bottom: tab strip, header band, then the scroll area with the
// stack of forms. The event filters go in while later members are still missing, which is why
// eventFilter() checks m_scrollArea and m_stack first. The tab signals are connected at the end,
// when their handlers find the widgets they use.
void HostingWindow::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QColor accent = brandAccentColor();

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("hostingTabStrip"));
    m_titleBar->setFixedHeight(tabStripHeight);
    m_titleBar->setAcceptDrops(true);
    m_titleBar->installEventFilter(this);
    m_titleBar->setStyleSheet(
        isKdeDesktop()
            ? QStringLiteral("QToolButton { border: none; border-radius: 9px; margin: 3px; background: "
                             "transparent; }QToolButton:hover { background-color: rgba(128, 128, 128, 70); "
                             "}QToolButton#closeButton:hover { background-color: #da4453; }")
            : QStringLiteral("QToolButton { border: none; background: transparent; }QToolButton:hover { "
                             "background-color: rgba(128, 128, 128, 70); }QToolButton#closeButton:hover { "
                             "background-color: #c42b1c; }"));
    auto *stripLayout = new QHBoxLayout(m_titleBar);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    m_tabBar = new QTabBar(m_titleBar);
    // Tabs are not reordered by dragging; the strip's event filter takes that gesture for moving a
    // form to another window.
    m_tabBar->setMovable(false);
    m_tabBar->setTabsClosable(true);
    m_tabBar->setExpanding(false);
    m_tabBar->setDocumentMode(true);
    // A click on a tab must not take the keyboard focus from the form; onTabChanged() gives it to
    // the widget that had it there.
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    m_tabBar->setAcceptDrops(true);
    m_tabBar->installEventFilter(this);
    m_tabBar->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 4px 12px; }QTabBar::tab:selected { background-color: %1; "
                       "color: black; }")
            .arg(accent.name()));
    stripLayout->addWidget(m_tabBar, 0, Qt::AlignBottom);
    stripLayout->addStretch();
    layout->addWidget(m_titleBar);
    if (m_menuWindow)
        m_titleBar->hide();

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("hostingHeaderBand"));
    header->setFixedHeight(headerBandHeight);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("background-color: %1;").arg(accent.name()));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(kHeaderMargin, 0, kHeaderMargin, 0);
    auto *picture = new QLabel(header);
    picture->setPixmap(renderSvgToHeight(QString(kHeaderPicture), headerPictureHeight));
    picture->setStyleSheet(QStringLiteral("background: transparent;"));
    headerLayout->addWidget(picture);
    headerLayout->addStretch();
    m_logoLabel = new QLabel(header);
    m_logoLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    headerLayout->addWidget(m_logoLabel);
    layout->addWidget(header);
    // An empty path draws the default logo, so the label has a picture before a form arrives.
    // m_logoLabel must exist by now.
    setLogo(QString());

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    // The stack fills the viewport as long as its minimum size fits, and scrolls only below that.
    // fitToContent() relies on this when it sets the area's minimum.
    m_scrollArea->setWidgetResizable(true);
    m_stack = new QStackedWidget;
    m_scrollArea->setWidget(m_stack);
    layout->addWidget(m_scrollArea, 1);
    // The stack is watched for layout requests, which tell of a changed minimum size, and the
    // viewport for its size in the normal state.
    m_stack->installEventFilter(this);
    m_scrollArea->viewport()->installEventFilter(this);

    connect(qApp, &QApplication::focusChanged, this, &HostingWindow::focusChanged);

    // An overlay outside the layout: DragEnter and DragMove place it over the strip and raise it.
    // Being transparent for the mouse, it does not take events from the widgets below.
    m_dropIndicator = new QWidget(this);
    m_dropIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropIndicator->setAttribute(Qt::WA_StyledBackground);
    m_dropIndicator->setStyleSheet(
        QStringLiteral("background-color: rgba(%1, %2, %3, %4); border: 2px solid %5;")
            .arg(accent.red())
            .arg(accent.green())
            .arg(accent.blue())
            .arg(kIndicatorAlpha)
            .arg(accent.name()));
    m_dropIndicator->hide();

    connect(m_tabBar, &QTabBar::currentChanged, this, &HostingWindow::onTabChanged);
    connect(m_tabBar, &QTabBar::tabCloseRequested, this, &HostingWindow::onTabCloseRequested);
}

QPixmap HostingWindow::renderSvgToHeight(const QString &path, int height)
{
    return NYX::renderSvgAtHeight(path, height);
}

// Makes the strip at least as high as the system title bar and keeps its right end free for the
// caption buttons. A top margin of 32 reserves 32 * 1.5 * 3 = 144 pixels. Before Qt 6.9 the top
// stays 0 and nothing is reserved. The tab texts follow, because their free width has changed.
void HostingWindow::applySafeAreaMargins()
{
    int top = 0;
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
    if (QWindow *handle = windowHandle())
        top = handle->safeAreaMargins().top();
#endif
    m_titleBar->setFixedHeight(qMax(tabStripHeight, top));
    m_titleBar->layout()->setContentsMargins(
        0, 0, qRound(top * kCaptionButtonWidthFactor * kCaptionButtonCount), 0);
    refreshTabTexts();
}

// --- Forms ---------------------------------------------------------------------------------------------

bool HostingWindow::hosts(const QObject *form) const
{
    return form && m_attachInfo.contains(form);
}

// Collects where the form came from and leaves the rest to insertForm(), which moveForms() also
// calls with a record it already has. Programs without a controller get pid 0.
void HostingWindow::addForm(FglForm *form, WindowController *parentHandler, bool parentWaits)
{
    if (!form)
        return;
    HostingAttachInfo info;
    WindowController *own = windowController(form->screenHandler());
    info.pid = own ? own->pid() : 0;
    info.parentPid = parentHandler ? parentHandler->pid() : 0;
    info.parentWaits = parentWaits;
    info.parentHandler = parentHandler;
    insertForm(form, info);
}

// Order matters here: what the window was like before is read first, then the form is entered and
// measured, then the window is sized, and the tab comes last. A form that is already hosted is
// left as it is. Of the record passed in, just sizeBefore is replaced.
void HostingWindow::insertForm(FglForm *form, HostingAttachInfo info)
{
    if (!form || hosts(form))
        return;
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("addForm"), formTitle(form));

    // Changing the parent loses the focus, so the widget is noted now and gets it back through a
    // queued call at the end. The application's focus widget wins over the form's own note if it
    // lies inside the form.
    QPointer<QWidget> focus = form->focusWidget();
    if (QWidget *appFocus = QApplication::focusWidget(); appFocus && form->isAncestorOf(appFocus))
        focus = appFocus;

    // A size still waiting from a closed tab is applied now. Otherwise sizeBefore would record the
    // closed tab's size, and the window would return to that.
    if (m_pendingSize.isValid())
        fitToContent();

    const bool wasEmpty = m_forms.isEmpty();
    // The first form has no earlier size to return to, and a maximised, minimised or full-screen
    // size is not worth returning to. Both cases store an invalid size, which takeTab() skips.
    info.sizeBefore = (!wasEmpty && !isSpecialState(this)) ? size() : QSize();
    // Read before fitToContent() sets both flags anew for the stack that includes the new form.
    const bool widthScrolled = m_widthScrolls;
    const bool heightScrolled = m_heightScrolls;

    m_forms.append(form);
    m_attachInfo.insert(form, info);
    form->setTabHosted(true);
    // Qt::Widget removes the window flag, so a form that stood as its own window becomes a plain
    // child.
    form->setParent(m_stack, Qt::Widget);
    m_stack->addWidget(form);
    fitToContent();

    connect(form, &QWidget::windowTitleChanged, this, &HostingWindow::refreshTabTexts);
    connect(form, &QWidget::windowTitleChanged, this, &HostingWindow::syncWindowTitle);
    connect(form, &QObject::destroyed, this, &HostingWindow::onFormDestroyed);

    const int chrome = chromeHeight();
    const QSize minTotal = QSize(0, chrome) + m_stack->minimumSizeHint();
    const QSize avail = availableContentSize();
    // A further tab lets the window grow but not shrink. At 800x600 with a needed 900x500 the
    // target is 900x600; if the width was scrolling before, it stays at 800.
    if (!wasEmpty) {
        QSize target = size().expandedTo(minTotal);
        if (widthScrolled)
            target.setWidth(width());
        if (heightScrolled)
            target.setHeight(height());
        resizeWithinScreen(target);
    } else {
        // The key comes from the form that enters the empty window. Tabs added later do not change
        // it, even after that first form has left.
        m_settingsKey = NYX::windowSettingsKey(this, form->formName());
        // The form's own size plus the strip and header, at least the minimum and at most the
        // screen. A form of 700x500 with 100 of chrome and a minimum of 750x400 gives 750x600 on a
        // larger screen.
        const QSize first = (form->size() + QSize(0, chrome)).expandedTo(minTotal).boundedTo(avail);
        resize(first);
        NYX::writeDiagnosticLog(
            QString(kSettingsLog),
            QStringLiteral("HOSTING first key=%1 form=%2x%3 size=%4x%5 min=%6x%7 page=%8x%9 avail=%10x%11")
                .arg(m_settingsKey)
                .arg(form->width())
                .arg(form->height())
                .arg(width())
                .arg(height())
                .arg(minimumSizeHint().width())
                .arg(minimumSizeHint().height())
                .arg(m_stack->minimumSizeHint().width())
                .arg(m_stack->minimumSizeHint().height())
                .arg(avail.width())
                .arg(avail.height()));
        // A stored rectangle replaces the size just computed; without one, that size stays.
        restoreGeometry();
    }

    clearGraphicsEffects(form);
    // The first tab becomes current inside addTab(), before its data is set, so onTabChanged()
    // finds no form and returns. The setCurrentIndex() below then changes nothing and sends no
    // signal. That is why the stack and the window title are set by hand further down.
    const int index = m_tabBar->addTab(form->windowTitle());
    m_tabBar->setTabData(index, QVariant::fromValue<QWidget *>(form));
    m_tabBar->setCurrentIndex(index);
    m_stack->setCurrentWidget(form);
    form->show();
    refreshTabTexts();

    // Queued, so the form rebuilds its menus after this method has finished and the form is in
    // place.
    invokeIfPresent(form, "onActionMenuChanged", Qt::QueuedConnection);
    invokeIfPresent(form, "onRingMenuChanged", Qt::QueuedConnection);
    if (focus)
        QMetaObject::invokeMethod(focus.data(), "setFocus", Qt::QueuedConnection);
    syncWindowTitle();
    updateLogo();
}

void HostingWindow::disconnectForm(FglForm *form)
{
    disconnect(form, nullptr, this, nullptr);
}

// Gives up a living form: afterwards it has no parent and belongs to the caller, which is how
// moveForms() carries it to another window. The last form's removal closes the window.
void HostingWindow::removeForm(FglForm *form)
{
    if (!form || !hosts(form))
        return;
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("removeForm"), formTitle(form));
    disconnectForm(form);
    m_forms.removeAll(form);
    m_attachInfo.remove(form);
    const int index = tabIndexOf(form);
    if (index >= 0) {
        // Without the blocker removeTab() would announce the neighbouring tab while the form is
        // still in the stack. onTabChanged() is called once at the end instead.
        const QSignalBlocker blocker(m_tabBar);
        m_tabBar->removeTab(index);
    }
    m_stack->removeWidget(form);
    form->setParent(nullptr);
    form->setTabHosted(false);
    // m_forms is already empty here, so closeEvent() lets the close through instead of asking for
    // a form to be closed.
    if (m_forms.isEmpty()) {
        close();
        return;
    }
    onTabChanged(m_tabBar->currentIndex());
    refreshTabTexts();
    updateLogo();
}

// Takes the form out of the lists and the tab bar and selects the tab that follows it. The stack
// is left to the caller, as are the updates in afterFormRemoved(). False means the form was not
// hosted.
bool HostingWindow::takeTab(FglForm *form)
{
    const int closing = int(m_forms.indexOf(form));
    if (closing < 0)
        return false;
    // One entry per form in the order of m_forms, the closing one included, so that the chosen
    // number can serve as an index into m_forms.
    QList<NYX::TabSuccessor::TabOrigin> origins;
    for (FglForm *hosted : std::as_const(m_forms)) {
        const HostingAttachInfo info = m_attachInfo.value(hosted);
        origins.append({info.pid, info.parentPid, info.parentWaits});
    }
    const int closingTab = tabIndexOf(form);
    const bool wasActive = closingTab >= 0 && closingTab == m_tabBar->currentIndex();
    const int successor = NYX::TabSuccessor::choose(origins, closing, wasActive);
    QString successorText;
    if (successor == NYX::TabSuccessor::keepActive)
        successorText = QStringLiteral("keep active");
    else if (successor == NYX::TabSuccessor::tabBarDefault)
        successorText = QStringLiteral("Qt default");
    else
        successorText = QString::number(successor);
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("takeTab"),
                       QStringLiteral("closed=%1 wasActive=%2 successor=%3")
                           .arg(closing)
                           .arg(wasActive ? 1 : 0)
                           .arg(successorText));

    // The number is turned into a form before the list shrinks. With forms A, B and C, closing 0
    // and successor 2 mean C, but after the removal C stands at 1. A negative result names no form
    // and leaves the choice as the tab bar made it.
    FglForm *successorForm = successor >= 0 ? m_forms.at(successor) : nullptr;
    const QSize sizeBefore = m_attachInfo.value(form).sizeBefore;
    m_forms.removeAt(closing);
    m_attachInfo.remove(form);
    {
        // currentChanged stays silent for both the removal and the new choice. The callers run
        // onTabChanged() afterwards, so there is one switch and not two.
        const QSignalBlocker blocker(m_tabBar);
        if (closingTab >= 0)
            m_tabBar->removeTab(closingTab);
        if (successorForm) {
            const int successorTab = tabIndexOf(successorForm);
            if (successorTab >= 0)
                m_tabBar->setCurrentIndex(successorTab);
        }
    }
    // Closing the visible tab gives the window the size it had before that tab came: grown from
    // 800x600 to 1000x700, it goes back to 800x600. The call is queued because the caller has yet
    // to take the form out of the stack, whose minimum size would still count.
    if (wasActive && !m_forms.isEmpty() && sizeBefore.isValid()) {
        m_pendingSize = sizeBefore;
        QMetaObject::invokeMethod(this, "fitToContent", Qt::QueuedConnection);
    }
    return true;
}

// The lifecycle manager reports closed forms of other windows too, hence the check for hosting.
// The geometry is saved while the tab is still there, before the window can shrink.
void HostingWindow::onFormClosed(FglForm *form)
{
    if (!form || !hosts(form))
        return;
    saveGeometry();
    disconnectForm(form);
    if (!takeTab(form))
        return;
    // removeWidget() neither deletes the form nor changes its parent, so it stays a child of the
    // stack and is hidden.
    m_stack->removeWidget(form);
    form->hide();
    afterFormRemoved();
}

// Catches a form that is destroyed without having been reported as closed; onFormClosed() and
// removeForm() cut this connection beforehand.
void HostingWindow::onFormDestroyed(QObject *object)
{
    if (!object || !m_attachInfo.contains(object))
        return;
    saveGeometry();
    // Only the address is compared: the form's own destructor has already run.
    FglForm *form = nullptr;
    for (FglForm *hosted : std::as_const(m_forms)) {
        if (static_cast<QObject *>(hosted) == object)
            form = hosted;
    }
    // Unlike onFormClosed(), this leaves the stack alone: what remains of the form is no longer a
    // widget that could be passed to it.
    if (takeTab(form))
        afterFormRemoved();
}

void HostingWindow::afterFormRemoved()
{
    if (m_forms.isEmpty()) {
        // Queued, because this runs inside the signal that reports the form's end; the window
        // should not close before that signal has returned.
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    onTabChanged(m_tabBar->currentIndex());
    refreshTabTexts();
    updateLogo();
}

// --- Tabs ----------------------------------------------------------------------------------------------

int HostingWindow::tabIndexOf(const QWidget *widget) const
{
    // Tabs are matched by the pointer in their data, so callers need not assume that a tab index
    // equals a place in m_forms.
    for (int index = 0; index < m_tabBar->count(); ++index) {
        if (m_tabBar->tabData(index).value<QWidget *>() == widget)
            return index;
    }
    return -1;
}

// Returns the pointer out of m_forms, not the one in the tab. A tab whose data is missing or names
// a form that is no longer hosted therefore gives null.
FglForm *HostingWindow::formAtTab(int index) const
{
    if (index < 0 || index >= m_tabBar->count())
        return nullptr;
    auto *widget = m_tabBar->tabData(index).value<QWidget *>();
    for (FglForm *form : m_forms) {
        if (form == widget)
            return form;
    }
    return nullptr;
}

FglForm *HostingWindow::activeForm() const
{
    return qobject_cast<FglForm *>(m_stack->currentWidget());
}

void HostingWindow::setCurrentForm(QWidget *form)
{
    const int index = tabIndexOf(form);
    if (index >= 0)
        m_tabBar->setCurrentIndex(index);
}

// A null answer also comes for a widget that merely lies inside a hosted form, such as one of its
// buttons: its window is a host, but the widget itself is not a hosted form.
HostingWindow *HostingWindow::hostOf(const QWidget *form)
{
    if (!form)
        return nullptr;
    auto *host = qobject_cast<HostingWindow *>(form->window());
    return host && host->hosts(form) ? host : nullptr;
}

// Makes the stack, the window title and the focus follow the tab bar. It is called by signal and
// also by hand after changes made with the signals blocked, so it has to stand being run again for
// the same tab.
void HostingWindow::onTabChanged(int index)
{
    FglForm *form = formAtTab(index);
    if (!form || form->isDestroying)
        return;
    clearGraphicsEffects(form);
    m_stack->setCurrentWidget(form);
    syncWindowTitle();
    if (QWidget *focus = form->focusWidget()) {
        QMetaObject::invokeMethod(focus, "setFocus", Qt::QueuedConnection);
        m_scrollArea->ensureWidgetVisible(focus, focusScrollMargin, focusScrollMargin);
    }
}

// Only asks for the close. The tab stays until the form's end is reported back, so a refused close
// leaves the window unchanged.
void HostingWindow::onTabCloseRequested(int index)
{
    FglForm *form = formAtTab(index);
    if (!form)
        return;
    saveGeometry();
    FormLifecycleManager::instance()->requestClose(form, FormLifecycleManager::UserRequestedXButton,
                                                   "HostingWindow::onTabCloseRequested");
}

void HostingWindow::refreshTabTexts()
{
    if (!m_titleBar || !m_tabBar)
        return;
    const QMargins margins = m_titleBar->layout()->contentsMargins();
    const int free = m_titleBar->width() - margins.left() - margins.right();
    // Each pass starts again from the full titles and shortens them by the rule of that pass,
    // until the bar fits. With 600 pixels free, a bar that needs 720 in pass 0 and 580 in pass 1
    // stops at pass 1. If none fits, the texts of the last pass stay.
    for (int pass = 0; pass <= NYX::TabTitles::lastPass; ++pass) {
        for (int index = 0; index < m_tabBar->count(); ++index) {
            const FglForm *form = formAtTab(index);
            const QString text = form ? NYX::TabTitles::shortened(form->windowTitle(), pass) : QString();
            // setTabText() lays the bar out again, so a text that is already right is skipped.
            if (m_tabBar->tabText(index) != text)
                m_tabBar->setTabText(index, text);
        }
        if (free >= m_tabBar->sizeHint().width())
            break;
    }
    m_tabBar->updateGeometry();
}

// Uses the form's full title, not the tab's text, which may be shortened.
void HostingWindow::syncWindowTitle()
{
    const FglForm *form = formAtTab(m_tabBar->currentIndex());
    setWindowTitle(form ? form->windowTitle() : QString());
}

// Reaches descendants at any depth, but leaves an effect on the widget itself in place.
void HostingWindow::clearGraphicsEffects(QWidget *widget)
{
    if (!widget)
        return;
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->graphicsEffect())
            child->setGraphicsEffect(nullptr);
    }
}

// --- Logo ----------------------------------------------------------------------------------------------

WindowController *HostingWindow::runParentOf(WindowController *handler) const
{
    if (!handler)
        return nullptr;
    // The record made when the form was attached comes first. The controller's own run parent, and
    // after it the origin parent, count only if no hosted form of this controller has a recorded
    // parent that still exists.
    for (FglForm *form : m_forms) {
        if (windowController(form->screenHandler()) != handler)
            continue;
        const HostingAttachInfo info = m_attachInfo.value(form);
        if (info.parentHandler)
            return info.parentHandler.data();
    }
    if (handler->runParentController())
        return handler->runParentController();
    if (handler->originParentController())
        return handler->originParentController();
    return nullptr;
}

// Shows a customer's logo only if the hosted forms agree on it. For each form the run chain is
// climbed until a company or a logo turns up, beginning with the form's own logo.
void HostingWindow::updateLogo()
{
    QSet<QString> companies;
    QSet<QString> logos;
    for (FglForm *form : std::as_const(m_forms)) {
        QString company;
        QString logo = form->customerLogoPath();
        // Guards against a circle in the chain: if A leads to B and B back to A, the climb ends
        // after two steps.
        QSet<WindowController *> visited;
        for (WindowController *handler = windowController(form->screenHandler());
             handler && !visited.contains(handler); handler = runParentOf(handler)) {
            visited.insert(handler);
            // Overwritten at each step. The value that counts is that of the controller where the
            // climb stops.
            company = handler->companyId();
            if (logo.isEmpty()) {
                for (FglForm *own : handler->forms()) {
                    if (!own->customerLogoPath().isEmpty()) {
                        logo = own->customerLogoPath();
                        break;
                    }
                }
            }
            if (!company.isEmpty() || !logo.isEmpty())
                break;
        }
        if (!company.isEmpty())
            companies.insert(company);
        if (!logo.isEmpty())
            logos.insert(logo);
    }
    // Two companies or two different logos give the default logo, as does no logo at all. A form
    // without a logo does not stand in the way: one logo among three forms is shown.
    if (companies.size() > 1 || logos.size() != 1)
        setLogo(QString());
    else
        setLogo(*logos.cbegin());
}

// m_logoShown with an empty m_currentLogo means that the default logo is on display; the early
// returns rest on that.
void HostingWindow::setLogo(const QString &path)
{
    if (m_logoShown && path == m_currentLogo && !path.isEmpty())
        return;
    if (!path.isEmpty()) {
        // Just the file name counts, and the picture is loaded from the temporary directory:
        // "a/b/logo.png" is looked for there as "logo.png". If it cannot be loaded, the default
        // logo takes over.
        const QString fileName = path.section(QLatin1Char('/'), -1);
        const QPixmap picture(QDir(QDir::tempPath()).filePath(fileName));
        if (!picture.isNull()) {
            m_logoLabel->setPixmap(picture.scaledToHeight(logoHeight, Qt::SmoothTransformation));
            m_currentLogo = path;
            m_logoShown = true;
            return;
        }
    }
    if (m_logoShown && m_currentLogo.isEmpty())
        return;
    m_logoLabel->setPixmap(
        renderSvgToHeight(QString(themeIsDark() ? kDefaultLogoDark : kDefaultLogoLight), logoHeight));
    // Clearing the path lets a later call with the same path try the file again, for example once
    // the picture has arrived.
    m_currentLogo.clear();
    m_logoShown = true;
}

// --- Size ----------------------------------------------------------------------------------------------

int HostingWindow::chromeHeight() const
{
    // isHidden() tells whether the strip itself was hidden and is right before the window is first
    // shown, when isVisible() would still be false. The fixed height shows in minimumHeight()
    // before a layout has run.
    const int strip = m_titleBar->isHidden() ? 0 : m_titleBar->minimumHeight();
    return strip + headerBandHeight;
}

QSize HostingWindow::availableContentSize() const
{
    const QScreen *display = screen();
    if (!display)
        return QSize(kMaxWidgetSize, kMaxWidgetSize);
    const QRect frame = frameGeometry();
    // The frame's extra size is taken off the screen's free area. With 1920x1040 free and a frame
    // 2 wider and 30 higher, 1918x1010 is left for the window's inside.
    const QRect inner = geometry();
    const int horizontal = qMax(0, frame.width() - inner.width());
    const int vertical = qMax(0, frame.height() - inner.height());
    return display->availableSize() - QSize(horizontal, vertical);
}

// Decides for each direction whether the content scrolls or the window has to hold it, then
// resizes the window to match. It runs when a form is added, when the stack's layout changes, when
// the screen changes and when a size is pending.
void HostingWindow::fitToContent()
{
    const QSize room = availableContentSize() - QSize(0, chromeHeight());
    QSize need = m_stack->minimumSizeHint();
    // Height is decided first because its scroll bar takes width. With room for 1000x700 and a
    // need of 900x800 the height scrolls; a bar of 15 raises the width to 915, which still fits,
    // so the area's minimum becomes 915x0.
    m_heightScrolls = room.height() < need.height();
    if (m_heightScrolls)
        need = QSize(need.width() + m_scrollArea->verticalScrollBar()->sizeHint().width(), 0);
    m_widthScrolls = room.width() < need.width();
    if (m_widthScrolls)
        need.setWidth(0);
    // In a direction that does not scroll, the area's minimum size already holds the content, so
    // the bar can stay off.
    m_scrollArea->setHorizontalScrollBarPolicy(m_widthScrolls ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(m_heightScrolls ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
    m_scrollArea->setMinimumSize(need);

    // Without a pending size the window only grows, and only if the new minimum asks for it.
    QSize target = size().expandedTo(layout()->totalMinimumSize());
    // The pending size is used once. It is cleared before the resize, so that a nested call does
    // not apply it again.
    if (m_pendingSize.isValid()) {
        target = m_pendingSize;
        m_pendingSize = QSize();
        // Makes the layout take over the new minimum at once. The window's old, larger minimum
        // would otherwise stop it from shrinking to the pending size.
        layout()->activate();
    }
    resizeWithinScreen(target);
}

void HostingWindow::resizeWithinScreen(const QSize &desired)
{
    if (isSpecialState(this))
        return;
    // The screen limits growth but does not cut a window that is already larger. With 1900x1000
    // available, a window of 2000x900 asked to become 2000x1100 ends at 2000x1000.
    const QSize target = desired.boundedTo(availableContentSize().expandedTo(size()));
    const QSize delta(qMax(0, target.width() - width()), qMax(0, target.height() - height()));
    const QScreen *display = screen();
    // Until the window is shown or has been placed, its position means nothing, so only the size
    // is set.
    if (display && (isVisible() || testAttribute(Qt::WA_Moved))) {
        const QRect frame = frameGeometry();
        const QRect avail = display->availableGeometry();
        // Moves the window left by the growth that finds no room on the right, but not past the
        // screen's left edge. Growing by 200 with 120 free on the right and 1000 on the left
        // shifts it by 80. The vertical case below works the same way.
        const int shiftX = qMin(qMax(frame.left() - avail.left(), 0),
                                delta.width() - qMax(0, avail.right() - frame.right()));
        const int shiftY = qMin(qMax(frame.top() - avail.top(), 0),
                                delta.height() - qMax(0, avail.bottom() - frame.bottom()));
        if (shiftX > 0 || shiftY > 0) {
            // Position and size change in one step, so the window does not stick out of the screen
            // in between. geometry() and setGeometry() both leave out the frame.
            setGeometry(QRect(geometry().topLeft() - QPoint(qMax(shiftX, 0), qMax(shiftY, 0)), target));
            return;
        }
    }
    resize(target);
}

// A direction that scrolls takes up larger content through its scroll bar, so the window does not
// grow there.
void HostingWindow::growBy(const QSize &delta)
{
    QSize grow = delta;
    if (m_widthScrolls)
        grow.setWidth(0);
    if (m_heightScrolls)
        grow.setHeight(0);
    if (grow.isNull())
        return;
    resizeWithinScreen(size() + grow);
}

// In a special state the viewport's present size says nothing about the normal window; the answer
// is then the size that eventFilter() last noted in the normal state.
QSize HostingWindow::normalContentSize() const
{
    if (isSpecialState(this))
        return m_normalViewportSize;
    return m_scrollArea->viewport()->size();
}

// Moves the connection to the screen the window is on now, so that changes of the old screen no
// longer resize it. The content is fitted again in any case, because the available room may
// differ.
void HostingWindow::trackScreen()
{
    QScreen *display = screen();
    if (display && m_trackedScreen != display) {
        if (m_trackedScreen)
            disconnect(m_trackedScreen.data(), nullptr, this, nullptr);
        m_trackedScreen = display;
        connect(display, &QScreen::availableGeometryChanged, this, &HostingWindow::fitToContent);
    }
    fitToContent();
}

void HostingWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The native window exists by the time of the show event. The flag keeps repeated shows from
    // connecting the signal twice.
    if (!m_screenTracked) {
        if (QWindow *handle = windowHandle()) {
            m_screenTracked = true;
            connect(handle, &QWindow::screenChanged, this, &HostingWindow::trackScreen);
        }
    }
    trackScreen();
}

// --- Geometry store ------------------------------------------------------------------------------------

void HostingWindow::saveGeometry()
{
    // Without a key no form has come in yet, and a window that is not visible leaves the stored
    // values as they are.
    if (m_settingsKey.isEmpty() || !isVisible())
        return;
    const bool maximized = isMaximized();
    // The frame position (the title bar's corner) with the client size: what the restore puts back.
    const QPoint frameOffset = pos() - geometry().topLeft();
    // normalGeometry() describes the client area, so it is moved by the frame offset to match
    // pos(), which is used for a normal window.
    const QRect rect = isSpecialState(this) ? normalGeometry().translated(frameOffset) : QRect(pos(), size());
    // A maximised window without a known normal rectangle writes nothing, so the earlier record
    // stays.
    if (!maximized || rect.isValid())
        NYX::writeSettingsGroup(m_settingsKey, geometryValues(m_settingsKey, rect, maximized));
    NYX::writeDiagnosticLog(QString(kSettingsLog),
                            QStringLiteral("HOSTING save key=%1 pos=%2,%3 size=%4x%5 maximized=%6")
                                .arg(m_settingsKey)
                                .arg(x())
                                .arg(y())
                                .arg(width())
                                .arg(height())
                                .arg(maximized ? 1 : 0));
}

void HostingWindow::restoreGeometry()
{
    const NYX::WindowGeometryRecord record = NYX::readWindowGeometry(m_settingsKey);
    if (record.rect.isValid()) {
        // The frame's corner on a screen's available area, so that the title bar can be grabbed.
        const QRect placed = NYX::clampRectOntoScreens(record.rect, NYX::availableScreenGeometries());
        resize(placed.size());
        // The position is set after the size and before maximising, so that the stored rectangle
        // is there to return to.
        NYX::FramePositioner::place(this, placed.topLeft());
    }
    if (record.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    NYX::writeDiagnosticLog(QString(kSettingsLog),
                            QStringLiteral("HOSTING restore key=%1 saved=%2 applied=%3,%4 %5x%6 maximized=%7")
                                .arg(m_settingsKey)
                                .arg(record.valid ? 1 : 0)
                                .arg(x())
                                .arg(y())
                                .arg(width())
                                .arg(height())
                                .arg(record.maximized ? 1 : 0));
}

void HostingWindow::saveNow()
{
    // A waiting size is applied first; otherwise the size stored would still be that of the closed
    // tab.
    if (m_pendingSize.isValid())
        fitToContent();
    saveGeometry();
    for (FglForm *form : std::as_const(m_forms))
        invokeIfPresent(form, "writeSettingsLocal", Qt::DirectConnection);
}

// Works on widgets and must run in the GUI thread; saveAll() is the way in from other threads.
void HostingWindow::saveAllNow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *host = qobject_cast<HostingWindow *>(window);
        if (host && host->isVisible() && !host->m_forms.isEmpty())
            host->saveNow();
    }
}

void HostingWindow::saveAll()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // A blocking queued call from the GUI thread to itself would never return, so that case is
    // served directly. Another thread waits here until the geometry and the forms' settings are
    // written, and so the GUI thread must not be waiting for it.
    if (QThread::currentThread() == app->thread()) {
        saveAllNow();
        return;
    }
    QMetaObject::invokeMethod(
        app, [] { saveAllNow(); }, Qt::BlockingQueuedConnection);
}

// --- Events --------------------------------------------------------------------------------------------

void HostingWindow::closeEvent(QCloseEvent *event)
{
    saveGeometry();
    // The window closes only when empty. With forms left the event is refused and the close of the
    // last-added form is requested; once no form remains, afterFormRemoved() closes the window.
    if (m_forms.isEmpty()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    FormLifecycleManager::instance()->requestClose(m_forms.last(), FormLifecycleManager::UserRequestedXButton,
                                                   "HostingWindow::closeEvent");
}

void HostingWindow::focusChanged(QWidget *old, QWidget *now)
{
    Q_UNUSED(old)
    if (!now || now == m_lastFocus || !m_stack->isAncestorOf(now))
        return;
    // Scrolling while a mouse button is down would move the clicked widget away from under the
    // cursor. m_lastFocus stays unchanged, so the widget can still be scrolled to when it next
    // gets the focus.
    if (QApplication::mouseButtons() != Qt::NoButton)
        return;
    m_scrollArea->ensureWidgetVisible(now, focusScrollMargin, focusScrollMargin);
    m_lastFocus = now;
}

// Expects at least one tab because of the modulo; handleApplicationKey() calls it only with two or
// more. The result tells whether the key was used up.
bool HostingWindow::handleTabKey(QKeyEvent *event)
{
    const int count = m_tabBar->count();
    // Without the keypad flag, Ctrl with a digit of the number pad works like the digit row.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Ctrl+Shift+Tab may arrive as Backtab or as Tab with Shift, and both go backwards. A further
    // modifier such as Alt leaves the key to the form.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (modifiers & Qt::ControlModifier) &&
        !(modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier))) {
        const bool backwards = key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
        // Going back is a step of count - 1, which keeps the sum positive: of 4 tabs, index 0 goes
        // to (0 + 3) % 4 = 3.
        const int step = backwards ? count - 1 : 1;
        m_tabBar->setCurrentIndex((m_tabBar->currentIndex() + step) % count);
        return true;
    }
    if (modifiers == Qt::ControlModifier && key >= Qt::Key_1 && key <= Qt::Key_9) {
        const int index = key - Qt::Key_1;
        // With 3 tabs Ctrl+5 is not used up, so the form still gets it.
        if (index >= count)
            return false;
        m_tabBar->setCurrentIndex(index);
        return true;
    }
    return false;
}

bool HostingWindow::handleApplicationKey(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || m_tabBar->count() < 2)
        return false;
    // A key passes the application filter first for the native window and then for the widget, so
    // both kinds of object are accepted. isAncestorOf() stops at window borders, so a dialog
    // opened from a form keeps its own Ctrl+Tab.
    bool inside = false;
    if (auto *widget = qobject_cast<QWidget *>(watched))
        inside = widget == this || isAncestorOf(widget);
    else if (auto *handle = qobject_cast<QWindow *>(watched))
        inside = handle == windowHandle();
    return inside && handleTabKey(static_cast<QKeyEvent *>(event));
}

bool HostingWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!m_scrollArea || !m_stack)
        return false; // still being built
    if (watched == m_scrollArea->viewport() && type == QEvent::Resize) {
        // Resizes in a special state are left out, so normalContentSize() can return the last
        // normal size.
        if (isVisible() && !isSpecialState(this))
            m_normalViewportSize = static_cast<QResizeEvent *>(event)->size();
        return false;
    }
    // A form's changed minimum size arrives here as a layout request. The event goes on to the
    // stack, which has its own work with it.
    if (watched == m_stack && type == QEvent::LayoutRequest) {
        fitToContent();
        return false;
    }
    if (watched == m_tabBar || watched == m_titleBar)
        return handleStripEvent(watched, event);
    return QWidget::eventFilter(watched, event);
}

// A press arms one of two gestures, and a move past the drag distance starts it: on a tab the form
// is dragged out, on the free part of the strip the window is moved. Presses and releases are
// passed on, so the tab bar still switches and closes tabs itself.
bool HostingWindow::handleStripEvent(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressPos = mouse->position().toPoint();
        const bool left = mouse->button() == Qt::LeftButton;
        const int tab = watched == m_tabBar ? m_tabBar->tabAt(m_pressPos) : -1;
        m_dragTabIndex = left ? tab : -1;
        m_titleDragArmed = left && tab < 0;
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_dragTabIndex = -1;
        m_titleDragArmed = false;
        return false;
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (watched == m_tabBar && m_tabBar->tabAt(mouse->position().toPoint()) >= 0)
            return false;
        // A double click on the free part of the strip acts as on a system title bar; on a tab it
        // is left to the tab bar.
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        if ((mouse->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return false;
        if (m_titleDragArmed) {
            // Disarmed before the system takes over the mouse, because the release may then not
            // arrive here.
            m_titleDragArmed = false;
            if (QWindow *handle = windowHandle())
                handle->startSystemMove();
            return true;
        }
        if (m_dragTabIndex >= 0) {
            QPointer<FglForm> form = formAtTab(m_dragTabIndex);
            m_dragTabIndex = -1;
            // The drag runs its own event loop, so it is started after this mouse event has been
            // dealt with. The form is held by a QPointer because it may be gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, form] {
                    if (form)
                        startTabDrag(form);
                },
                Qt::QueuedConnection);
            return true;
        }
        return false;
    }
    case QEvent::Resize:
        if (watched == m_titleBar)
            refreshTabTexts();
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Accepts a tab drag of this process alone: the form has to be known here as well as the
        // format.
        if (draggedForm() && drag->mimeData()->hasFormat(QLatin1String(tabMimeType))) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
            // The source window accepts the drag too but shows no mark, since a drop there moves
            // nothing.
            if (!hosts(draggedForm().data())) {
                m_dropIndicator->setGeometry(m_titleBar->geometry());
                m_dropIndicator->raise();
                m_dropIndicator->show();
            }
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_dropIndicator->hide();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        m_dropIndicator->hide();
        if (draggedForm() && drop->mimeData()->hasFormat(QLatin1String(tabMimeType))) {
            // Just the target is noted. The forms move in startTabDrag() after the drag's event
            // loop has ended, not in the middle of the drop event.
            dropTarget() = this;
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

// --- Tab drag ------------------------------------------------------------------------------------------

void HostingWindow::startTabDrag(FglForm *form)
{
    const int index = tabIndexOf(form);
    if (index < 0)
        return;
    auto *mime = new QMimeData;
    // The data is empty, as the format alone marks the drag; the form itself is passed through
    // draggedForm().
    mime->setData(QLatin1String(tabMimeType), QByteArray());
    // The application is the parent because this window may be destroyed while the drag is
    // running.
    auto *drag = new QDrag(qApp);
    drag->setMimeData(mime);
    const QPixmap picture = m_tabBar->grab(m_tabBar->tabRect(index));
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));

    QPointer<HostingWindow> self(this);
    QPointer<FglForm> guarded(form);
    draggedForm() = form;
    dropTarget() = nullptr;
    // Blocks until the drag ends while other events go on, so the window and the form can vanish
    // meanwhile. Both are checked before anything is moved.
    drag->exec(Qt::MoveAction);
    // Copied before the shared pointer is cleared. Null means that no strip has taken the drop,
    // which finishTabDrag() treats as a detach.
    QPointer<HostingWindow> target = dropTarget();
    draggedForm() = nullptr;
    dropTarget() = nullptr;

    if (!self || !guarded)
        return;
    finishTabDrag(guarded.data(), target.data(), QCursor::pos());
}

// Returns the window that now holds the forms, or null if nothing was moved.
HostingWindow *HostingWindow::finishTabDrag(FglForm *form, HostingWindow *target, const QPoint &cursor)
{
    if (!form || !hosts(form) || target == this)
        return nullptr;
    const QList<FglForm *> moving = formsToMove(form);
    NYX::traceFunction(QString::fromLatin1(traceClass), QStringLiteral("startTabDrag"),
                       QStringLiteral("form=%1 moving=%2 of %3 -> %4")
                           .arg(formTitle(form))
                           .arg(moving.size())
                           .arg(m_forms.size())
                           .arg(target ? QStringLiteral("attach") : QStringLiteral("detach")));
    if (target) {
        moveForms(moving, target);
        target->raise();
        target->activateWindow();
        return target;
    }
    // Taking every tab out would only move the window.
    if (moving.size() >= m_forms.size())
        return nullptr;
    // The new window has no owner here; it deletes itself when it closes.
    auto *detached = new HostingWindow(false);
    moveForms(moving, detached);
    // Placed after the forms have moved in, because the first form restores a stored position that
    // would override this one. With the cursor at 500,300 the window lands at 460,290.
    detached->move(cursor - kDetachOffset);
    detached->show();
    detached->raise();
    detached->activateWindow();
    return detached;
}

// The dragged form takes along the later forms whose run chain leads to its controller. If A
// started B and B started C, dragging B moves B and C, and A stays. The result keeps the order of
// m_forms, so the tabs arrive in the same order.
QList<FglForm *> HostingWindow::formsToMove(FglForm *form) const
{
    QList<FglForm *> moving{form};
    const qsizetype start = m_forms.indexOf(form);
    if (start < 0)
        return moving;
    WindowController *dragged = windowController(form->screenHandler());
    for (qsizetype i = start + 1; i < m_forms.size(); ++i) {
        FglForm *later = m_forms.at(i);
        QSet<WindowController *> visited;
        for (WindowController *handler = windowController(later->screenHandler());
             handler && !visited.contains(handler); handler = runParentOf(handler)) {
            visited.insert(handler);
            if (handler == dragged) {
                moving.append(later);
                break;
            }
        }
    }
    return moving;
}

// The whole group is first taken out and then put in, in the same order. The form inserted last
// becomes the current tab, which is why the focus is remembered for that one.
void HostingWindow::moveForms(const QList<FglForm *> &forms, HostingWindow *target)
{
    if (forms.isEmpty() || !target || target == this)
        return;
    saveGeometry();
    QPointer<QWidget> focus = forms.last()->focusWidget();
    if (QWidget *appFocus = QApplication::focusWidget(); appFocus && forms.last()->isAncestorOf(appFocus))
        focus = appFocus;
    // removeForm() drops the records, so they are copied beforehand. In the target window they
    // keep the run parents that the logo and a later drag depend on.
    QList<HostingAttachInfo> records;
    for (FglForm *form : forms) {
        records.append(m_attachInfo.value(form));
        invokeIfPresent(form, "writeSettingsLocal", Qt::DirectConnection);
    }
    QPointer<HostingWindow> self(this);
    for (FglForm *form : forms) {
        // Taking out the last form closes this window, so its existence is checked before each
        // step.
        if (self)
            removeForm(form);
    }
    for (qsizetype i = 0; i < forms.size(); ++i)
        target->insertForm(forms.at(i), records.at(i));
    // Has no effect on a newly detached window, which is not visible yet.
    target->saveGeometry();
    // Queued behind the focus calls of insertForm(), so this widget is the last to get the focus.
    if (focus)
        QMetaObject::invokeMethod(focus.data(), "setFocus", Qt::QueuedConnection);
}
