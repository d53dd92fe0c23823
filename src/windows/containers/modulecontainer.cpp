/*
 * Hosts program windows as sub-windows of an MDI area between a header and a footer, and decides
 * which of them is in front. addWindow wraps a widget, gives it a record with process id, parent
 * and group in m_stack, places it and activates it; activation raises the whole group or moves on
 * to a related child. When a sub-window is destroyed, its record is dropped and a successor
 * activated, and the last one closes the container. m_windows and m_stack must therefore be kept
 * in step. Placement, container geometry and edge anchoring are delegated to m_placement,
 * m_geometryKeeper and m_edgeAnchor.
 */
#include "windows/containers/modulecontainer.h"

#include "assist/ai/aiassistantpanel.h"
#include "core/build/buildversion.h"
#include "core/geometry/windowgeometry.h"
#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "protocol/seams/screenhandlerlist.h"
#include "windows/containers/fglmdisubwindow.h"
#include "windows/containers/mdisubwindowstyle.h"
#include "windows/lifecycle/formlifecyclemanager.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"
#include "appearance/theme/thememanager.h"
#include "windows/util/svgpixmap.h"
#include "windows/windowcontroller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMoveEvent>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QSplitter>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

namespace {

const char traceClass[] = "ModuleContainer";
const char headerPicture[] = ":/pics/svg/korvel_erp_header.svg";
const char aiPicture[] = ":/pics/svg/ki_chat.svg";
const char trainingLogo[] = ":/pics/TR_logo.png";
const char darkLogo[] = ":/pics/svg/korvel_logo_dark.svg";
const char lightLogo[] = ":/pics/svg/korvel_logo_light.svg";
const char aiButtonStyle[] =
    "QToolButton{background:transparent;color:#e6e6e6;border:none;padding:3px 6px;font-weight:bold;}"
    "QToolButton:checked{background:transparent;color:#ffffff;}";
// Matched as exact text in the icon's SVG source by updateAiToggleIcon. A picture that writes
// these attributes in another order or spacing gets only the plain currentColor replacement.
const char currentColorPair[] = "fill=\"none\" stroke=\"currentColor\"";
const char settingsLocalAnimationGroup[] = "NYX";
const char settingsLocalAnimationKey[] = "windowAnimation";
constexpr int headerMarginH = 15;
constexpr int footerMarginH = 10;
constexpr int footerMarginV = 2;
constexpr int footerSpacing = 20;

void trace(const char *method, const QString &arguments)
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QString::fromLatin1(method), arguments);
}

} // namespace

int ModuleContainer::animationSetting()
{
    bool ok = false;
    const int value = NYX::readLocalSetting(QLatin1String(settingsLocalAnimationGroup),
                                            QLatin1String(settingsLocalAnimationKey))
                          .toInt(&ok);
    // A missing or non-numeric entry gives -1, so a caller can tell "not set" from a stored 0.
    return ok ? value : -1;
}

namespace {

FglForm *formOf(const QMdiSubWindow *subWindow)
{
    // Null both for no sub-window and for one whose content is not a form; callers use the result
    // as the test for "is a form".
    return subWindow ? qobject_cast<FglForm *>(subWindow->widget()) : nullptr;
}

} // namespace

ModuleContainer::ModuleContainer(const QString &contextId, const QString &companyId, QWidget *parent)
    : Container(contextId, companyId, parent, Module)
{
    trace("ModuleContainer", QStringLiteral("moduleContext=%1, companyId=%2").arg(contextId, companyId));
    setupUi();
    // Installed on the application, the filter is offered the events of all objects in the GUI
    // thread, not just those of this container, so it has to sort out the foreign ones.
    qApp->installEventFilter(&m_eventFilter);
}

ModuleContainer::~ModuleContainer()
{
    qApp->removeEventFilter(&m_eventFilter);
    // The sub-windows are child widgets and are deleted by the base class destructor, after the
    // members of this class are gone. Without the disconnect their destroyed signal would still
    // run onSubWindowDestroyed on the half-destroyed container.
    for (QMdiSubWindow *subWindow : std::as_const(m_windows)) {
        if (subWindow)
            subWindow->disconnect(this);
    }
    m_windows.clear();
    m_stack.clear();
    trace("~ModuleContainer", contextId());
}

// --- Set-up ---------------------------------------------------------------------------------------------

void ModuleContainer::setupUi()
{
    // The column is filled from top to bottom: header, then the MDI area (alone or in the
    // splitter), then the footer. Only the middle part is added with stretch 1, so it takes all
    // the height that the two fixed bars leave.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setFixedHeight(headerHeight);
    m_header->setStyleSheet(QStringLiteral("background-color: %1;").arg(brandAccentColor().name()));
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(headerMarginH, 0, headerMarginH, 0);
    auto *brand = new QLabel(m_header);
    brand->setStyleSheet(QStringLiteral("background: transparent;"));
    const QPixmap brandPixmap = NYX::renderSvgAtHeight(QString::fromLatin1(headerPicture), headerLogoHeight);
    if (!brandPixmap.isNull())
        brand->setPixmap(brandPixmap);
    headerLayout->addWidget(brand);
    headerLayout->addStretch();
    m_aiButton = new QToolButton(m_header);
    m_aiButton->setText(QStringLiteral("KI"));
    m_aiButton->setCheckable(true);
    m_aiButton->setCursor(Qt::PointingHandCursor);
    m_aiButton->setToolTip(tr("KI-Assistent ein-/ausblenden"));
    // The SVG text is read once and kept, because updateAiToggleIcon recolours it again at each
    // theme change. If the file can't be opened, m_aiSvg stays empty and the button keeps its text
    // "KI".
    QFile svg(QString::fromLatin1(aiPicture));
    if (svg.open(QIODevice::ReadOnly))
        m_aiSvg = svg.readAll();
    updateAiToggleIcon();
    if (ThemeManager *theme = ThemeManager::instance())
        connect(theme, &ThemeManager::themeChanged, this, [this] { updateAiToggleIcon(); });
    connect(m_aiButton, &QToolButton::toggled, this, &ModuleContainer::toggleAiPanel);
    headerLayout->addWidget(m_aiButton);
    // Stays hidden unless the splitter branch below shows it.
    m_aiButton->hide();
    m_logoLabel = new QLabel(m_header);
    m_logoLabel->setObjectName(QStringLiteral("containerLogo"));
    m_logoLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    headerLayout->addWidget(m_logoLabel);
    setDefaultLogo();
    layout->addWidget(m_header);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    m_mdiArea->setDocumentMode(true);
    m_mdiArea->setBackground(QBrush(mdiAreaBackgroundColor()));
    if (QWidget *viewport = m_mdiArea->viewport()) {
        // Qt fills the viewport from its palette's Window role only with autoFillBackground on and
        // WA_OpaquePaintEvent off; the latter would promise that the widget paints each pixel
        // itself. All three settings belong together, otherwise old pixels may remain where a
        // sub-window has moved away.
        viewport->setAutoFillBackground(true);
        viewport->setAttribute(Qt::WA_OpaquePaintEvent, false);
        QPalette palette = viewport->palette();
        palette.setColor(QPalette::All, QPalette::Window, mdiAreaBackgroundColor());
        viewport->setPalette(palette);
    }

    m_aiPanel = new AiAssistantPanel(this);
    m_aiPanel->hide();
    // The variable only has to exist, its value is not read. No splitter is created on this path,
    // and toggleAiPanel takes the missing splitter as the sign to keep the panel hidden.
    if (qEnvironmentVariableIsSet("NYX_NO_AI_SPLITTER")) {
        std::fprintf(stderr, "AI-SPLITTER BYPASS: MDI area mounted directly (pre-f729c5d layout), KI panel "
                             "disabled for this run\n");
        std::fflush(stderr);
        layout->addWidget(m_mdiArea, 1);
    } else {
        m_aiSplitter = new QSplitter(Qt::Horizontal, this);
        m_aiSplitter->addWidget(m_mdiArea);
        m_aiSplitter->addWidget(m_aiPanel);
        // Extra width goes to the windows, and the panel keeps its own. The MDI area can't be
        // dragged shut, but the panel still can, which is why aiSplitSizes has to deal with a
        // collapsed panel.
        m_aiSplitter->setStretchFactor(0, 1);
        m_aiSplitter->setStretchFactor(1, 0);
        m_aiSplitter->setCollapsible(0, false);
        layout->addWidget(m_aiSplitter, 1);
        // The assistant can only be opened where it has room beside the windows.
        m_aiButton->show();
    }

    m_footer = new QWidget(this);
    m_footer->setFixedHeight(footerHeight);
    m_footer->setStyleSheet(QStringLiteral("background-color: %1; border-top: 1px solid %2;")
                                .arg(headerBackgroundColor().name(), borderColor().name()));
    auto *footerLayout = new QHBoxLayout(m_footer);
    footerLayout->setContentsMargins(footerMarginH, footerMarginV, footerMarginH, footerMarginV);
    footerLayout->setSpacing(footerSpacing);
    const QString footerStyle = QStringLiteral("color: %1; font-size: 11px;").arg(mutedTextColor().name());
    m_windowCountLabel = new QLabel(m_footer);
    m_windowCountLabel->setStyleSheet(footerStyle);
    footerLayout->addWidget(m_windowCountLabel);
    footerLayout->addStretch();
    auto *version = new QLabel(QStringLiteral("NYX %1").arg(QLatin1String(NYX::clientVersion)), m_footer);
    version->setStyleSheet(footerStyle);
    footerLayout->addWidget(version);
    layout->addWidget(m_footer);

    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &ModuleContainer::onSubWindowActivated);

    // Starting a running single-shot timer begins its delay anew, so a burst of requests ends in
    // one repaint. The content widgets are updated as well as their frames, and hidden sub-windows
    // are left out.
    m_repaintTimer = new QTimer(this);
    m_repaintTimer->setSingleShot(true);
    m_repaintTimer->setInterval(repaintDelayMs);
    connect(m_repaintTimer, &QTimer::timeout, this, [this] {
        if (m_mdiArea && m_mdiArea->viewport())
            m_mdiArea->viewport()->update();
        for (QMdiSubWindow *subWindow : std::as_const(m_windows)) {
            if (subWindow && subWindow->isVisible()) {
                subWindow->update();
                if (QWidget *content = subWindow->widget())
                    content->update();
            }
        }
    });
    updateWindowCount();
}

void ModuleContainer::updateAiToggleIcon()
{
    if (!m_aiButton)
        return;
    // The icon is made by text replacement in the SVG: an outlined picture for the unchecked state
    // and a filled one for the checked state. Without SVG text only the style sheet is applied.
    if (!m_aiSvg.isEmpty()) {
        const QString text = QString::fromUtf8(m_aiSvg);
        const QString pair = QString::fromLatin1(currentColorPair);
        QString off = text;
        // The pair has to be replaced before the bare currentColor: the second replacement would
        // otherwise change the colour word inside the pair, and the pair would no longer be found.
        // The same order holds for the checked picture.
        off.replace(pair, QStringLiteral("fill=\"none\" stroke=\"%1\"")
                              .arg(themeIsDark() ? QStringLiteral("#e6e6e6") : QStringLiteral("#ffffff")));
        off.replace(QStringLiteral("currentColor"), QStringLiteral("#e6e6e6"));
        QString on = text;
        on.replace(pair, QStringLiteral("fill=\"#ffffff\" stroke=\"#ffffff\""));
        on.replace(QStringLiteral("currentColor"), brandAccentColor().name());
        // Rendered in device pixels and then tagged with the ratio, so the icon stays sharp on
        // scaled screens: a logical side of 20 at ratio 1.5 is drawn as 30x30 pixels and still
        // takes up 20x20.
        const qreal ratio = devicePixelRatioF();
        const int side = qRound(aiIconSize * ratio);
        auto render = [side, ratio](const QString &svgText) {
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QSvgRenderer renderer(svgText.toUtf8());
            QPainter painter(&pixmap);
            renderer.render(&painter);
            painter.end();
            pixmap.setDevicePixelRatio(ratio);
            return pixmap;
        };
        QIcon icon;
        icon.addPixmap(render(off), QIcon::Normal, QIcon::Off);
        icon.addPixmap(render(on), QIcon::Normal, QIcon::On);
        m_aiButton->setIcon(icon);
        m_aiButton->setIconSize(QSize(aiIconSize, aiIconSize));
        m_aiButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    m_aiButton->setStyleSheet(QString::fromLatin1(aiButtonStyle));
}

void ModuleContainer::updateWindowCount()
{
    if (!m_windowCountLabel)
        return;
    // Any count but 1 takes the plural: context "ORD" shows "ORD: 1 window", and with nothing open
    // "ORD: 0 windows".
    const qsizetype count = m_windows.size();
    m_windowCountLabel->setText(QStringLiteral("%1: %2 window%3")
                                    .arg(contextId())
                                    .arg(count)
                                    .arg(count == 1 ? QString() : QStringLiteral("s")));
}

// --- Logos ----------------------------------------------------------------------------------------------

void ModuleContainer::setCustomerLogo(const QString &path)
{
    std::fprintf(stderr, ">>> ModuleContainer::setCustomerLogo contextId='%s' logoPath='%s'\n",
                 contextId().toUtf8().constData(), path.toUtf8().constData());
    if (!m_logoLabel) {
        std::fprintf(stderr, ">>> ModuleContainer::setCustomerLogo: no logo label — nothing to set\n");
        return;
    }
    if (path.isEmpty()) {
        std::fprintf(
            stderr,
            ">>> ModuleContainer::setCustomerLogo: empty path — resetting to default/training logo\n");
        // The flag is cleared as well as the picture, so that a later setTrainingMode can change
        // the logo again and the next form with a logo path can supply its own.
        m_customerLogoSet = false;
        setDefaultLogo();
        return;
    }
    // Only the file name of the given path counts; the picture itself is looked up in the
    // temporary directory. For "a/b/logo.png" the last slash is at 3, so "logo.png" is taken; a
    // path without a slash is used whole.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString fileName = slash >= 1 ? path.mid(slash + 1) : path;
    const QString file = QDir::tempPath() + QLatin1Char('/') + fileName;
    std::fprintf(stderr, ">>> ModuleContainer::setCustomerLogo: loading from '%s' exists=%d\n",
                 file.toUtf8().constData(), QFileInfo::exists(file) ? 1 : 0);
    QPixmap picture;
    // A failed load returns before the label or m_customerLogoSet is touched, so whatever logo was
    // showing stays, including an earlier customer logo.
    if (!picture.load(file)) {
        std::fprintf(
            stderr,
            ">>> ModuleContainer::setCustomerLogo: FAILED to load pixmap from '%s' — keeping default logo\n",
            file.toUtf8().constData());
        return;
    }
    m_logoLabel->setPixmap(picture.scaledToHeight(logoHeight, Qt::SmoothTransformation));
    m_customerLogoSet = true;
    std::fprintf(stderr, ">>> ModuleContainer::setCustomerLogo: APPLIED customer logo (%dx%d) from '%s'\n",
                 picture.width(), picture.height(), file.toUtf8().constData());
}

void ModuleContainer::setDefaultLogo()
{
    if (!m_logoLabel)
        return;
    // Training mode wins over the theme, and it returns even when its picture can't be loaded; the
    // label then keeps what it had. This method doesn't look at m_customerLogoSet, so callers must
    // decide whether a customer logo may be replaced.
    if (m_trainingMode) {
        std::fprintf(stderr, ">>> ModuleContainer::setDefaultLogo: using training logo (TR_logo.png)\n");
        QPixmap picture;
        if (picture.load(QString::fromLatin1(trainingLogo)))
            m_logoLabel->setPixmap(picture.scaledToHeight(logoHeight, Qt::SmoothTransformation));
        return;
    }
    const char *path = themeIsDark() ? darkLogo : lightLogo;
    std::fprintf(stderr, ">>> ModuleContainer::setDefaultLogo: using built-in KORVEL logo (%s)\n", path);
    const QPixmap picture = NYX::renderSvgAtHeight(QString::fromLatin1(path), logoHeight);
    if (!picture.isNull())
        m_logoLabel->setPixmap(picture);
}

void ModuleContainer::setTrainingMode(bool on)
{
    // The mode is remembered even while a customer logo is showing. It then becomes visible once
    // setCustomerLogo is called with an empty path.
    m_trainingMode = on;
    if (m_logoLabel && !m_customerLogoSet)
        setDefaultLogo();
}

// --- AI pane ----------------------------------------------------------------------------------------------

QObject *ModuleContainer::activeScreenHandler() const
{
    const QList<ScreenHandlerList::Entry> entries = ScreenHandlerList::entries();
    if (entries.isEmpty())
        return nullptr;
    // First choice is the controller whose current form is the content of the active sub-window. A
    // utility window is no controller's form and falls through to the search below.
    const QMdiSubWindow *active = m_mdiArea ? m_mdiArea->activeSubWindow() : nullptr;
    if (active && active->widget()) {
        for (const ScreenHandlerList::Entry &entry : entries) {
            auto *handler = windowController(entry.controller.data());
            if (handler && handler->currForm() == active->widget())
                return entry.controller.data();
        }
    }
    // Searched from the end of the list, so the last entry with a window controller is taken. It
    // need not have a window in this container.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (windowController(it->controller.data()))
            return it->controller.data();
    }
    return nullptr;
}

QList<int> ModuleContainer::aiSplitSizes(const QList<int> &sizes)
{
    // An empty result means "leave the splitter as it is": there are not two panes, or the panel
    // already has at least aiPanelCollapsed pixels.
    if (sizes.size() != 2 || sizes.at(1) >= aiPanelCollapsed)
        return {};
    const int total = sizes.at(0) + sizes.at(1);
    // A quarter of the width goes to the panel, with a minimum for both sides. {1200, 0} gives
    // 1200 / 4 = 300 for the panel and 900 for the windows, as long as neither is below its
    // minimum. In a narrow container the two minimums may add up to more than the total, and
    // QSplitter then distributes the real width in proportion.
    const int panel = qMax(total / 4, aiPanelMinWidth);
    return {qMax(total - panel, mdiMinWidth), panel};
}

void ModuleContainer::toggleAiPanel(bool on)
{
    if (!m_aiPanel)
        return;
    if (!m_aiSplitter) {
        m_aiPanel->hide();
        return;
    }
    if (on) {
        m_aiPanel->setContextSource(activeScreenHandler());
        // The panel is shown before the sizes are read and set, because QSplitter counts a hidden
        // pane as 0 wide.
        m_aiPanel->show();
        const QList<int> sizes = aiSplitSizes(m_aiSplitter->sizes());
        if (!sizes.isEmpty())
            m_aiSplitter->setSizes(sizes);
    } else {
        m_aiPanel->hide();
    }
    // Not reached without a splitter, so a run with the panel disabled leaves the stored choice
    // alone.
    NYX::writeLocalSetting(QStringLiteral("AI"), QStringLiteral("panelOpen"),
                           on ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- Windows and placement ----------------------------------------------------------------------------

namespace {

int nextUtilityPid()
{
    // Counts -1, -2, -3 and so on across all containers. Process ids of programs are positive, so
    // a utility window can't be mistaken for a program, and addWindow recognises it by pid < 0.
    static int counter = -1;
    return counter--;
}

} // namespace

const ModuleContainer::SubWindowRecord *ModuleContainer::recordOf(const QMdiSubWindow *subWindow) const
{
    // Null when the sub-window has no record; callers must test for it.
    return m_stack.find(subWindow);
}

ModuleContainer::SubWindowRecord *ModuleContainer::mutableRecordOf(const QMdiSubWindow *subWindow)
{
    return m_stack.find(subWindow);
}

bool ModuleContainer::containsWindowFor(const QWidget *widget) const
{
    for (const QMdiSubWindow *subWindow : m_windows) {
        if (subWindow && subWindow->widget() == widget)
            return true;
    }
    return false;
}

QString ModuleContainer::subWindowSettingsKey(const QMdiSubWindow *subWindow) const
{
    // Empty for forms, which makes the callers skip storing any geometry for them. Other widgets
    // are keyed by class: context "ORD" and class "HelpView" give "ORD--HelpView", so two windows
    // of the same class in one context share an entry.
    if (!subWindow || !subWindow->widget() || formOf(subWindow))
        return QString();
    return QStringLiteral("%1--%2").arg(contextId(),
                                        QString::fromLatin1(subWindow->widget()->metaObject()->className()));
}

QSize ModuleContainer::subWindowChrome(const QMdiSubWindow *subWindow)
{
    return SubWindowPlacement::subWindowChrome(subWindow);
}

QSize ModuleContainer::computeSubWindowSize(const QMdiSubWindow *subWindow, const QSize &content,
                                            const QSize &fit, int minHeight, const QSize &viewport)
{
    return SubWindowPlacement::computeSubWindowSize(subWindow, content, fit, minHeight, viewport);
}

QPoint ModuleContainer::clampToViewport(const QPoint &position, const QSize &size, const QSize &viewport)
{
    return SubWindowPlacement::clampToViewport(position, size, viewport);
}

QSize ModuleContainer::fitRestoreTarget(const QSize &fitted, const QSize &current, bool mouseDown,
                                        bool maximized)
{
    return SubWindowPlacement::fitRestoreTarget(fitted, current, mouseDown, maximized);
}

QRect ModuleContainer::viewportRect() const
{
    const QWidget *viewport = m_mdiArea ? m_mdiArea->viewport() : nullptr;
    // Without an MDI area the result is a null rectangle, which fails the isValid tests in
    // viewportReady and maximizeAsResize.
    return viewport ? viewport->rect() : QRect();
}

QSize ModuleContainer::viewportSize() const
{
    return viewportRect().size();
}

bool ModuleContainer::viewportReady() const
{
    // While the container is hidden or a visual maximise is still queued, the viewport hasn't its
    // final size, and anything fitted to it would have to be fitted again.
    if (!m_mdiArea || !m_mdiArea->viewport() || !isVisible() || m_geometryKeeper.isVisualMaximizeQueued())
        return false;
    const QRect viewport = viewportRect();
    return viewport.isValid() && viewport.width() >= minimumViewportSide &&
           viewport.height() >= minimumViewportSide;
}

QPropertyAnimation *ModuleContainer::runningMoveAnimation(QMdiSubWindow *subWindow) const
{
    return m_placement.runningMoveAnimation(subWindow);
}

void ModuleContainer::stopSubWindowAnimation(QMdiSubWindow *subWindow)
{
    m_placement.stopSubWindowAnimation(subWindow);
}

void ModuleContainer::repaintSubWindows()
{
    for (QMdiSubWindow *subWindow : std::as_const(m_windows)) {
        if (subWindow)
            subWindow->update();
    }
}

QMdiSubWindow *ModuleContainer::addWindow(QWidget *widget, const QString &title, WindowController *handler)
{
    if (!widget)
        return nullptr;
    auto *form = qobject_cast<FglForm *>(widget);

    // Three cases follow. A form with a handler carries its program's process id and its run
    // parent's; another widget with a handler gets a negative id of its own and the handler's
    // process as parent; without a handler both ids stay 0, which ends in group 0, the group
    // raiseGroup ignores.
    int pid = 0;
    int parentPid = 0;
    bool isRelated = true;
    if (handler && form) {
        pid = handler->pid();
        WindowController *runParent = handler->runParentController()      ? handler->runParentController()
                                      : handler->originParentController() ? handler->originParentController()
                                                                          : nullptr;
        if (runParent) {
            parentPid = runParent->pid();
            // Run mode 2 makes the child independent: it keeps its parentPid in the record, but
            // gets its own process id as group and isn't raised together with the parent.
            if (handler->runParentRunMode() == 2)
                isRelated = false;
        }
        trace("ModuleContainer::addWindow",
              QStringLiteral("title=%1, pid=%2, parentPid=%3, isRelated=%4, runParent=%5")
                  .arg(title)
                  .arg(pid)
                  .arg(parentPid)
                  .arg(isRelated ? QStringLiteral("true") : QStringLiteral("false"),
                       runParent ? QStringLiteral("yes") : QStringLiteral("no")));
        NYX::writeMdiLog(
            QStringLiteral("ADDWINDOW title=%1 windowName=%2 container=%3 pid=%4 parentPid=%5 related=%6 "
                           "runParent=%7")
                .arg(title, form->windowName, contextId())
                .arg(pid)
                .arg(parentPid)
                .arg(isRelated ? 1 : 0)
                .arg(runParent ? runParent->pid() : 0));
    } else if (handler) {
        pid = nextUtilityPid();
        parentPid = handler->pid();
        // A utility window needs a parent that is present here, or it would belong to no visible
        // group. If the issuer, say pid 500, has no record in this container and the active form
        // has pid 420, the parent becomes 420. An active utility window, with its negative id, is
        // not used for this.
        bool issuerPresent = false;
        for (const SubWindowRecord &record : std::as_const(m_stack))
            issuerPresent = issuerPresent || record.pid == parentPid;
        const QMdiSubWindow *active = m_mdiArea->activeSubWindow();
        const SubWindowRecord *activeRecord = active ? recordOf(active) : nullptr;
        if (!issuerPresent && activeRecord && activeRecord->pid > 0) {
            NYX::writeMdiLog(
                QStringLiteral("ADDWINDOW utility re-anchor parentPid %1 -> active form pid %2 (issuer not "
                               "in container) title=%3")
                    .arg(parentPid)
                    .arg(activeRecord->pid)
                    .arg(title));
            parentPid = activeRecord->pid;
        }
        trace("ModuleContainer::addWindow",
              QStringLiteral("title=%1 (utility), pid=%2, parentPid=%3").arg(title).arg(pid).arg(parentPid));
    } else {
        trace("ModuleContainer::addWindow", QStringLiteral("title=%1 (no screenHandler)").arg(title));
        NYX::writeMdiLog(
            QStringLiteral("ADDWINDOW no-screenhandler title=%1 container=%2").arg(title, contextId()));
    }

    QMdiSubWindow *subWindow = nullptr;
    if (form) {
        form->setInContainer(true);
        form->setContainerContextId(contextId());
        auto *fglSubWindow = new FglMdiSubWindow;
        // MdiSubWindowStyle::subControlRect reads this flag; with the hint gone the title bar
        // offers no close button.
        fglSubWindow->setWindowFlags(fglSubWindow->windowFlags() & ~Qt::WindowCloseButtonHint);
        fglSubWindow->setFont(QApplication::font());
        fglSubWindow->setWidget(form);
        m_mdiArea->addSubWindow(fglSubWindow);
        subWindow = fglSubWindow;
        // The first form that brings a logo path sets the container's logo. Later forms don't
        // replace it while m_customerLogoSet holds, but if the load failed the next form gets its
        // turn.
        if (!m_customerLogoSet && !form->customerLogoPath().isEmpty()) {
            NYX::writeMdiLog(
                QStringLiteral("LOGO addWindow adopt customerLogoPath='%1' from form='%2' container='%3'")
                    .arg(form->customerLogoPath(), form->formName(), contextId()));
            setCustomerLogo(form->customerLogoPath());
        }
    } else {
        auto *other = new ActiveBorderMdiSubWindow;
        other->setWidget(widget);
        const QPointer<ActiveBorderMdiSubWindow> guard(other);
        // Runs after the sub-window has closed but before it is deleted, while its record is still
        // in m_stack, since closeSuccessor works from that record's position. Without a successor
        // the activation is left as it is.
        other->setAfterCloseCallback([this, guard](bool wasCurrent) {
            if (!guard)
                return;
            int index = -2;
            if (QMdiSubWindow *successor = closeSuccessor(guard, wasCurrent, &index))
                m_mdiArea->setActiveSubWindow(successor);
            guard->deleteLater();
        });
        m_mdiArea->addSubWindow(other);
        other->setFont(QApplication::font());
        subWindow = other;
    }

    QPalette palette = subWindow->palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, titleBarColor());
    palette.setColor(QPalette::Inactive, QPalette::Highlight, inactiveTitleBarColor());
    palette.setColor(QPalette::Active, QPalette::HighlightedText, titleBarTextColor());
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, inactiveTitleBarTextColor());
    subWindow->setPalette(palette);
    // QWidget::setStyle doesn't take ownership, so all sub-windows can share the one instance.
    subWindow->setStyle(MdiSubWindowStyle::instance());
    if (!title.isEmpty())
        subWindow->setWindowTitle(title);

    // Appended in order of creation and not reordered by activation: closeEvent relies on the last
    // entry being the newest window.
    m_windows.append(subWindow);

    // The group decides which windows are raised together. With a parent present in the stack its
    // group is inherited: parent 420 in group 300 gives 300. If the parent is absent, a utility
    // window takes the parent's id as group, and a form keeps its own pid. Without a parent, a
    // further window of the same process joins the group its first record has.
    int groupId = pid;
    if (isRelated) {
        if (parentPid > 0) {
            bool found = false;
            for (const SubWindowRecord &record : std::as_const(m_stack)) {
                if (record.pid == parentPid) {
                    groupId = record.groupId;
                    found = true;
                    break;
                }
            }
            if (!found && pid < 0)
                groupId = parentPid;
        } else if (parentPid == 0) {
            for (const SubWindowRecord &record : std::as_const(m_stack)) {
                if (record.pid == pid) {
                    groupId = record.groupId;
                    break;
                }
            }
        }
    }
    std::fprintf(stderr, "%s GUI: addWindow title='%s' pid=%d parentPid=%d isRelated=%d groupId=%d\n",
                 NYX::traceTimestamp(), title.toUtf8().constData(), pid, parentPid, isRelated ? 1 : 0,
                 groupId);
    std::fflush(stderr);
    // The record has to exist before the sub-window is activated below, because
    // onSubWindowActivated looks up its group and maximise state there.
    m_stack.append(SubWindowRecord{subWindow, pid, parentPid, isRelated, groupId, false});

    connect(subWindow, &QObject::destroyed, this, &ModuleContainer::onSubWindowDestroyed);
    const QPointer<QMdiSubWindow> subGuard(subWindow);
    // When the content is destroyed first, the empty frame has to follow it. Deleting is deferred,
    // as this runs in the middle of the content's own destruction.
    connect(widget, &QObject::destroyed, subWindow, [subGuard] {
        if (subGuard)
            subGuard->deleteLater();
    });

    if (form) {
        form->applyContainerMenus();
        subWindow->installEventFilter(form);
        FormLifecycleManager::instance()->notifyFormAddedToContainer(form, this);
    }

    // Placed before it is activated, so that the activation already works on a sub-window with its
    // proper geometry.
    m_placement.placeNew(subWindow, widget, form, title, pid, parentPid, isRelated);

    m_mdiArea->setActiveSubWindow(subWindow);

    m_placement.slideIn(subWindow);

    repaintSubWindows();
    Q_EMIT windowAdded(subWindow);
    updateWindowCount();

    // A utility window is brought forward again at 0, 120, 300 and 600 ms, so that activations
    // arriving shortly after its opening don't leave it covered. The group is raised first and the
    // window itself last, which puts it above its own group. The timers end with the container,
    // and the guard covers a window closed in the meantime.
    if (pid < 0) {
        const int group = groupId;
        for (const int delay : {0, 120, 300, 600}) {
            QTimer::singleShot(delay, this, [this, subGuard, group] {
                if (!subGuard || !m_mdiArea)
                    return;
                raiseGroup(group);
                subGuard->raise();
                m_mdiArea->setActiveSubWindow(subGuard);
            });
        }
    }
    return subWindow;
}

// --- Fitting --------------------------------------------------------------------------------------------

void ModuleContainer::fitToContent(const QSize &need, bool mayShrink)
{
    m_geometryKeeper.fitToContent(need, mayShrink);
}

void ModuleContainer::applyPendingFits()
{
    m_placement.applyPendingFits();
}

void ModuleContainer::keepInside(QMdiSubWindow *subWindow, const QSize &viewport, const QString &title)
{
    m_placement.keepInside(subWindow, viewport, title);
}

void ModuleContainer::recordFittedSize(QMdiSubWindow *subWindow, const QSize &size)
{
    m_placement.recordFittedSize(subWindow, size);
}

void ModuleContainer::refitSubWindow(QWidget *content, const QSize &contentSize)
{
    m_placement.refit(content, contentSize);
}

// --- Activation and stacking ----------------------------------------------------------------------------

void ModuleContainer::bringToStackTop(QWidget *widget)
{
    // Any widget inside a sub-window will do, as will the sub-window itself; the walk goes up the
    // parents to the nearest one. A widget outside of all sub-windows changes nothing. This
    // reorders the records and doesn't itself raise anything on screen.
    QWidget *walker = widget;
    while (walker && !qobject_cast<QMdiSubWindow *>(walker))
        walker = walker->parentWidget();
    auto *subWindow = qobject_cast<QMdiSubWindow *>(walker);
    if (!subWindow)
        return;
    m_stack.moveToTop(subWindow);
}

bool ModuleContainer::isDescendantPid(int pid, int ancestorPid) const
{
    return m_stack.isDescendantPid(pid, ancestorPid);
}

QMdiSubWindow *ModuleContainer::findTopmostRelatedChild(QMdiSubWindow *subWindow,
                                                        QList<QMdiSubWindow *> *companions)
{
    return m_stack.topmostRelatedChild(subWindow, companions);
}

void ModuleContainer::raiseGroup(int groupId)
{
    // Group 0 belongs to windows without a handler, which have nothing in common and so aren't
    // raised together.
    if (groupId == 0 || m_stack.isEmpty() || !m_mdiArea)
        return;
    // The area's signals are blocked so that raising can't come back as an activation and re-enter
    // onSubWindowActivated. The windows are raised in record order, so the last record of the
    // group ends up in front. The earlier blocking state is put back, in case a caller had already
    // blocked the signals.
    const bool blocked = m_mdiArea->blockSignals(true);
    for (const SubWindowRecord &record : std::as_const(m_stack)) {
        if (record.groupId == groupId && record.window)
            record.window->raise();
    }
    m_mdiArea->blockSignals(blocked);
}

void ModuleContainer::onSubWindowActivated(QMdiSubWindow *subWindow)
{
    if (QCoreApplication::closingDown())
        return;
    // QMdiArea reports null when no sub-window is active any more; there is no group to raise, but
    // listeners are still told.
    if (!subWindow) {
        repaintSubWindows();
        Q_EMIT windowActivated(nullptr);
        return;
    }
    // While a redirect is pending, further activations are dropped, otherwise parent and child
    // could pass the activation back and forth.
    if (m_redirectingActivation)
        return;
    const SubWindowRecord *record = recordOf(subWindow);
    const int group = record ? record->groupId : 0;
    QList<QMdiSubWindow *> companions;
    QMdiSubWindow *topmost = findTopmostRelatedChild(subWindow, &companions);
    // A window with a related child in front of it, such as a program waiting for the one it
    // started, doesn't keep the activation: it goes to the child. The change is deferred to the
    // event loop, so the area isn't told to activate another window while it is still reporting
    // this one.
    if (topmost && topmost != subWindow) {
        m_redirectingActivation = true;
        const QPointer<QMdiSubWindow> target(topmost);
        QTimer::singleShot(0, this, [this, target, group] {
            if (target && m_mdiArea) {
                // The flag is still set here, so the activation this call causes is dropped by the
                // test above. That is why the group is raised and repainted by hand before the
                // flag is cleared.
                m_mdiArea->setActiveSubWindow(target);
                raiseGroup(group);
                repaintSubWindows();
            }
            m_redirectingActivation = false;
        });
        return;
    }
    raiseGroup(group);
    for (QMdiSubWindow *companion : std::as_const(companions)) {
        const QPointer<QMdiSubWindow> guard(companion);
        // Deferred so that the companions are raised after the group and after the current
        // activation is finished, which leaves them on top. Signals are blocked for the same
        // reason as in raiseGroup.
        QTimer::singleShot(0, this, [this, guard] {
            if (!guard || !m_mdiArea)
                return;
            const bool blocked = m_mdiArea->blockSignals(true);
            guard->raise();
            m_mdiArea->blockSignals(blocked);
        });
    }
    // Skipped while a geometry change of this class is running, as the maximise record isn't up to
    // date until that is done.
    if (!m_adjustingGeometry)
        reconcileMaximizeState(subWindow);
    repaintSubWindows();
    Q_EMIT windowActivated(subWindow);
}

int ModuleContainer::successorIndex(QMdiSubWindow *closing, bool wasActive) const
{
    return m_stack.successorIndex(closing, wasActive);
}

QMdiSubWindow *ModuleContainer::closeSuccessor(QMdiSubWindow *closing, bool wasActive, int *outIndex)
{
    const int index = successorIndex(closing, wasActive);
    if (outIndex)
        *outIndex = index;
    // Three outcomes: an index from 0 is a window to activate, -1 means the active window stays,
    // and other values leave the choice to Qt. The last two both return null; a caller that must
    // tell them apart reads outIndex.
    QMdiSubWindow *successor = index >= 0 ? m_stack.records().at(index).window : nullptr;
    const QString verdict = successor     ? QStringLiteral("'%1'").arg(successor->windowTitle())
                            : index == -1 ? QStringLiteral("keep active")
                                          : QStringLiteral("Qt default");
    std::fprintf(stderr, "%s GUI: closeSuccessor closing='%s' wasActive=%d -> %s\n", NYX::traceTimestamp(),
                 closing ? closing->windowTitle().toUtf8().constData() : "", wasActive ? 1 : 0,
                 verdict.toUtf8().constData());
    std::fflush(stderr);
    return successor;
}

void ModuleContainer::onSubWindowDestroyed(QObject *obj)
{
    // By the time destroyed is emitted the object is just a QObject, so the pointer serves only as
    // a key and nothing may be called on it. For that reason successorIndex is used here and not
    // closeSuccessor, which reads the window title.
    auto *destroyed = static_cast<QMdiSubWindow *>(obj);
    QMdiSubWindow *successor = nullptr;
    const QMdiSubWindow *current = m_mdiArea ? m_mdiArea->currentSubWindow() : nullptr;
    // The successor is looked up before the record is taken out, since its position in the stack
    // decides. If another window is current, closing this one doesn't move the activation.
    if (!current || current == destroyed) {
        const int index = successorIndex(destroyed, true);
        if (index >= 0)
            successor = m_stack.records().at(index).window;
    }
    int closedPid = 0;
    bool wasRelated = false;
    if (const std::optional<SubWindowRecord> removed = m_stack.take(destroyed)) {
        closedPid = removed->pid;
        wasRelated = removed->isRelated;
    }
    // All lists have to forget the pointer: a new sub-window may get the same address and would
    // inherit the old placement or restore rectangle.
    m_windows.removeAll(destroyed);
    m_placement.forget(destroyed);
    m_fillRestore.remove(destroyed);
    trace("onSubWindowDestroyed", QStringLiteral("remaining=%1, closedPid=%2, wasRelated=%3")
                                      .arg(m_windows.size())
                                      .arg(closedPid)
                                      .arg(wasRelated ? QStringLiteral("true") : QStringLiteral("false")));
    if (successor && m_mdiArea && m_mdiArea->activeSubWindow() != successor) {
        trace("onSubWindowDestroyed",
              QStringLiteral("Activating successor '%1'").arg(successor->windowTitle()));
        m_mdiArea->setActiveSubWindow(successor);
    }
    if (!m_windows.isEmpty() && m_mdiArea && m_mdiArea->activeSubWindow())
        repaintSubWindows();
    updateWindowCount();
    if (m_windows.isEmpty()) {
        // A visually maximised container keeps its normal geometry: only the flag is stored.
        const QString key = settingsKey();
        // An embedded container has no position of its own to store, and a minimised one no usable
        // geometry. This has to happen before close() hides the window.
        if (isWindow() && !key.isEmpty() && !isMinimized()) {
            if (m_geometryKeeper.isVisuallyMaximized() || isMaximized()) {
                NYX::WindowGeometryRecord record;
                record.maximized = true;
                record.valid = true;
                NYX::writeWindowGeometry(key, record);
            } else {
                NYX::writeWindowGeometry(key, NYX::captureWindowGeometry(this, false, geometry()));
            }
        }
        Q_EMIT lastWindowClosed();
        // With m_windows empty, closeEvent now passes the event to the base class. This is how a
        // close that was deferred for waiting forms is completed.
        close();
    }
}

void ModuleContainer::closeEvent(QCloseEvent *event)
{
    trace("closeEvent",
          QStringLiteral("contextId=%1, windowCount=%2").arg(contextId()).arg(m_windows.size()));
    saveSettings();
    // The next show counts as a first one again and reads back the settings just saved.
    m_shownOnce = false;
    // One close event deals with one window, the newest. A form is only asked to close and stays
    // in m_windows until its sub-window is destroyed, so the event is ignored below. With three
    // forms open, the first event asks the third and leaves the other two untouched.
    if (!m_windows.isEmpty()) {
        QMdiSubWindow *newest = m_windows.last();
        if (!newest) {
            m_windows.removeLast();
        } else if (FglForm *form = formOf(newest)) {
            FormLifecycleManager::instance()->requestClose(form, FormLifecycleManager::ContainerClosing,
                                                           "ModuleContainer::closeAllWindows");
        } else {
            // Taken out of the list at once, because its deletion is deferred and the test below
            // would otherwise count it as still open. The later removeAll in onSubWindowDestroyed
            // then finds nothing, which does no harm.
            m_windows.removeAll(newest);
            newest->close();
            newest->deleteLater();
        }
    }
    if (!m_windows.isEmpty()) {
        trace("closeEvent",
              QStringLiteral("Close deferred - %1 windows waiting for 4GL").arg(m_windows.size()));
        event->ignore();
        return;
    }
    Container::closeEvent(event);
}

void ModuleContainer::resetWindowAnchor()
{
    m_edgeAnchor.reset();
}

void ModuleContainer::shiftSubWindows(const QPoint &delta)
{
    m_edgeAnchor.shift(delta);
}

void ModuleContainer::restartAnchorSettleTimer()
{
    m_edgeAnchor.restartSettleTimer();
}

// --- Move, resize, show ---------------------------------------------------------------------------------

void ModuleContainer::restartSaveTimer()
{
    m_geometryKeeper.restartSaveTimer();
}

void ModuleContainer::moveEvent(QMoveEvent *event)
{
    Container::moveEvent(event);
    // Moving produces a stream of events; restarting the timer with each one puts the saving off
    // until the window comes to rest.
    restartSaveTimer();
}

void ModuleContainer::resizeEvent(QResizeEvent *event)
{
    Container::resizeEvent(event);
    restartSaveTimer();
}

void ModuleContainer::showEvent(QShowEvent *event)
{
    for (QMdiSubWindow *subWindow : std::as_const(m_windows)) {
        if (subWindow)
            subWindow->setGraphicsEffect(nullptr);
    }
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The stored geometry is applied before the base class handles the show, so the container
        // appears in its place. WA_Moved then tells whether anything has given it a position.
        restoreSettings();
        Container::showEvent(event);
        m_geometryKeeper.setFirstShowUnplaced(!testAttribute(Qt::WA_Moved));
    } else {
        Container::showEvent(event);
        m_geometryKeeper.setFirstShowUnplaced(false);
    }
    // The fits held back while the container had no usable viewport are made up for now. The
    // "unplaced" flag is meant for this call alone and is cleared right after it.
    applyPendingFits();
    m_geometryKeeper.setFirstShowUnplaced(false);
}

// --- Maximise -------------------------------------------------------------------------------------------

bool ModuleContainer::isVisuallyMaximized(const QMdiSubWindow *subWindow) const
{
    // Two things must hold: a restore rectangle is kept, and the window still covers the viewport
    // exactly. A filled window that was moved, or whose container has changed size since, no
    // longer counts.
    if (!subWindow || !m_mdiArea || !m_mdiArea->viewport() ||
        !m_fillRestore.contains(const_cast<QMdiSubWindow *>(subWindow)))
        return false;
    return subWindow->geometry() == viewportRect();
}

void ModuleContainer::onSubWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    Q_UNUSED(oldState)
    if (m_adjustingGeometry || m_subWindowClosing)
        return;
    auto *subWindow = qobject_cast<QMdiSubWindow *>(sender());
    // Relies on sender(), so it works only as a slot of the sub-window's signal, not as a direct
    // call. Changes made by this class itself are filtered out above through m_adjustingGeometry.
    if (!subWindow || (newState & Qt::WindowMinimized))
        return;
    if (newState & Qt::WindowMaximized) {
        maximizeAsResize(subWindow);
        return;
    }
    // Back to normal through the user: the record and the stored entry both lose the maximised
    // state, so the next activation doesn't fill the window again.
    if (SubWindowRecord *record = mutableRecordOf(subWindow))
        record->visuallyMaximized = false;
    const QString key = subWindowSettingsKey(subWindow);
    if (!key.isEmpty()) {
        NYX::WindowGeometryRecord record;
        record.valid = true;
        NYX::writeWindowGeometry(key, record);
    }
    NYX::writeMdiLog(QStringLiteral("MAXIMIZE user set window='%1' maximized=%2 key='%3'")
                         .arg(subWindow->windowTitle())
                         .arg(0)
                         .arg(key));
}

// Turns Qt's maximise into a plain resize that works as a toggle. In a 1200x800 viewport, a window
// of 400x300 at (50,40) is remembered and set to 1200x800; the next maximise finds it filled and
// sets it back to 400x300 at (50,40).
void ModuleContainer::maximizeAsResize(QMdiSubWindow *subWindow)
{
    if (!subWindow || !m_mdiArea || !m_mdiArea->viewport())
        return;
    const QRect viewport = viewportRect();
    if (!viewport.isValid() || viewport.isEmpty())
        return;
    stopSubWindowAnimation(subWindow);
    // showNormal and setGeometry trigger state changes of their own; the flag keeps
    // onSubWindowStateChanged from answering them with another maximise. showNormal comes first so
    // that the geometry remembered below is the normal one.
    m_adjustingGeometry = true;
    subWindow->showNormal();
    bool filled = false;
    if (isVisuallyMaximized(subWindow)) {
        subWindow->setGeometry(m_fillRestore.take(subWindow));
    } else {
        m_fillRestore.insert(subWindow, subWindow->geometry());
        subWindow->setGeometry(viewport);
        filled = true;
    }
    m_adjustingGeometry = false;
    if (SubWindowRecord *record = mutableRecordOf(subWindow))
        record->visuallyMaximized = filled;
    const QString key = subWindowSettingsKey(subWindow);
    if (!key.isEmpty()) {
        // For a filled window the rectangle to go back to is stored, not the filled one, together
        // with the maximised flag.
        NYX::WindowGeometryRecord record = NYX::captureWindowGeometry(
            subWindow, filled, filled ? m_fillRestore.value(subWindow) : subWindow->geometry());
        record.skipPosition = true;
        NYX::writeWindowGeometry(key, record);
    }
    NYX::writeMdiLog(QStringLiteral("MAXIMIZE as-resize window='%1' filled=%2 geom=%3x%4")
                         .arg(subWindow->windowTitle())
                         .arg(filled ? 1 : 0)
                         .arg(subWindow->width())
                         .arg(subWindow->height()));
}

void ModuleContainer::reconcileMaximizeState(QMdiSubWindow *subWindow)
{
    const SubWindowRecord *record = recordOf(subWindow);
    if (!record)
        return;
    // A filled window is a normal one to Qt, so for it the two states differ at each activation
    // and it is fitted to the current viewport again; this catches up with a container resized in
    // the meantime. The opposite case, maximised by Qt but not by the user, is set back to normal.
    const bool qtMaximized = subWindow->isMaximized();
    if (qtMaximized == record->visuallyMaximized)
        return;
    NYX::writeMdiLog(QStringLiteral("MAXIMIZE correct window='%1' was=%2 wanted=%3")
                         .arg(subWindow->windowTitle())
                         .arg(qtMaximized ? 1 : 0)
                         .arg(record->visuallyMaximized ? 1 : 0));
    const bool wanted = record->visuallyMaximized;
    stopSubWindowAnimation(subWindow);
    m_adjustingGeometry = true;
    subWindow->showNormal();
    if (wanted) {
        subWindow->setGeometry(viewportRect());
    } else {
        // Without a remembered rectangle the value is a null QRect, and the window keeps the
        // geometry showNormal gave it.
        const QRect restore = m_fillRestore.value(subWindow);
        if (restore.isValid())
            subWindow->setGeometry(restore);
    }
    m_adjustingGeometry = false;
}

void ModuleContainer::changeEvent(QEvent *event)
{
    // Changes of window state are passed to the geometry keeper before the base class sees them;
    // other changes, such as font or palette, go straight to the base class.
    if (event->type() == QEvent::WindowStateChange)
        m_geometryKeeper.windowStateChanged();
    Container::changeEvent(event);
}

bool ModuleContainer::animatesOwnGeometry() const
{
    return m_geometryKeeper.isAnimatingRestore();
}

void ModuleContainer::applyVisualMaximize()
{
    m_geometryKeeper.applyVisualMaximize();
}

void ModuleContainer::restoreFromVisualMaximize()
{
    m_geometryKeeper.restoreFromVisualMaximize();
}

// --- Settings -------------------------------------------------------------------------------------------

QString ModuleContainer::settingsKey() const
{
    return m_geometryKeeper.settingsKey();
}

void ModuleContainer::restoreSettings()
{
    // Called by showEvent at the first show and again after each close event, since closeEvent
    // clears m_shownOnce.
    m_geometryKeeper.restoreSettings();
}

void ModuleContainer::saveSettings()
{
    // closeEvent calls this before it knows whether the close will go through, so a deferred close
    // has saved the geometry too.
    m_geometryKeeper.saveSettings();
}
