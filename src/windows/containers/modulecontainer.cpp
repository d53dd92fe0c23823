#include "windows/containers/modulecontainer.h"

#include "assist/ai/aiassistantpanel.h"
#include "core/build/buildversion.h"
#include "core/geometry/windowgeometry.h"
#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsgroupname.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "forms/geometry/windowgeometrylog.h"
#include "protocol/seams/screenhandlerlist.h"
#include "windows/containers/fglmdisubwindow.h"
#include "windows/containers/mdisubwindowstyle.h"
#include "windows/lifecycle/formlifecyclemanager.h"
#include "windows/theme/colorroles.h"
#include "windows/theme/themeflag.h"
#include "windows/theme/thememanager.h"
#include "windows/util/svgpixmap.h"
#include "windows/windowcontroller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMoveEvent>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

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
const char currentColorPair[] = "fill=\"none\" stroke=\"currentColor\"";
const char settingsLocalAnimationGroup[] = "NYX";
const char settingsLocalAnimationKey[] = "windowAnimation";
constexpr int headerMarginH = 15;
constexpr int footerMarginH = 10;
constexpr int footerMarginV = 2;
constexpr int footerSpacing = 20;
constexpr int maximizedDeltaPx = 2;

void trace(const char *method, const QString &arguments)
{
    NYX::traceFunction(QString::fromLatin1(traceClass), QString::fromLatin1(method), arguments);
}

int animationSetting()
{
    bool ok = false;
    const int value = NYX::readLocalSetting(QLatin1String(settingsLocalAnimationGroup),
                                            QLatin1String(settingsLocalAnimationKey))
                          .toInt(&ok);
    return ok ? value : -1;
}

FglForm *formOf(const QMdiSubWindow *subWindow)
{
    return subWindow ? qobject_cast<FglForm *>(subWindow->widget()) : nullptr;
}

} // namespace

ModuleContainer::ModuleContainer(const QString &contextId, const QString &companyId, QWidget *parent)
    : Container(contextId, companyId, parent, Module)
{
    trace("ModuleContainer", QStringLiteral("moduleContext=%1, companyId=%2").arg(contextId, companyId));
    setupUi();
    qApp->installEventFilter(this);
}

ModuleContainer::~ModuleContainer()
{
    qApp->removeEventFilter(this);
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
    QFile svg(QString::fromLatin1(aiPicture));
    if (svg.open(QIODevice::ReadOnly))
        m_aiSvg = svg.readAll();
    updateAiToggleIcon();
    if (ThemeManager *theme = ThemeManager::instance())
        connect(theme, &ThemeManager::themeChanged, this, [this] { updateAiToggleIcon(); });
    connect(m_aiButton, &QToolButton::toggled, this, &ModuleContainer::toggleAiPanel);
    headerLayout->addWidget(m_aiButton);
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
        viewport->setAutoFillBackground(true);
        viewport->setAttribute(Qt::WA_OpaquePaintEvent, false);
        QPalette palette = viewport->palette();
        palette.setColor(QPalette::All, QPalette::Window, mdiAreaBackgroundColor());
        viewport->setPalette(palette);
    }

    m_aiPanel = new AiAssistantPanel(this);
    m_aiPanel->hide();
    if (qEnvironmentVariableIsSet("NYX_NO_AI_SPLITTER")) {
        std::fprintf(stderr, "AI-SPLITTER BYPASS: MDI area mounted directly (pre-f729c5d layout), KI panel "
                             "disabled for this run\n");
        std::fflush(stderr);
        layout->addWidget(m_mdiArea, 1);
    } else {
        m_aiSplitter = new QSplitter(Qt::Horizontal, this);
        m_aiSplitter->addWidget(m_mdiArea);
        m_aiSplitter->addWidget(m_aiPanel);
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
    if (!m_aiSvg.isEmpty()) {
        const QString text = QString::fromUtf8(m_aiSvg);
        const QString pair = QString::fromLatin1(currentColorPair);
        QString off = text;
        off.replace(pair, QStringLiteral("fill=\"none\" stroke=\"%1\"")
                              .arg(themeIsDark() ? QStringLiteral("#e6e6e6") : QStringLiteral("#ffffff")));
        off.replace(QStringLiteral("currentColor"), QStringLiteral("#e6e6e6"));
        QString on = text;
        on.replace(pair, QStringLiteral("fill=\"#ffffff\" stroke=\"#ffffff\""));
        on.replace(QStringLiteral("currentColor"), brandAccentColor().name());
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
        m_customerLogoSet = false;
        setDefaultLogo();
        return;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString fileName = slash >= 1 ? path.mid(slash + 1) : path;
    const QString file = QDir::tempPath() + QLatin1Char('/') + fileName;
    std::fprintf(stderr, ">>> ModuleContainer::setCustomerLogo: loading from '%s' exists=%d\n",
                 file.toUtf8().constData(), QFileInfo::exists(file) ? 1 : 0);
    QPixmap picture;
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
    const QMdiSubWindow *active = m_mdiArea ? m_mdiArea->activeSubWindow() : nullptr;
    if (active && active->widget()) {
        for (const ScreenHandlerList::Entry &entry : entries) {
            auto *handler = windowController(entry.controller.data());
            if (handler && handler->currForm() == active->widget())
                return entry.controller.data();
        }
    }
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (windowController(it->controller.data()))
            return it->controller.data();
    }
    return nullptr;
}

QList<int> ModuleContainer::aiSplitSizes(const QList<int> &sizes)
{
    if (sizes.size() != 2 || sizes.at(1) >= aiPanelCollapsed)
        return {};
    const int total = sizes.at(0) + sizes.at(1);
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
        m_aiPanel->show();
        const QList<int> sizes = aiSplitSizes(m_aiSplitter->sizes());
        if (!sizes.isEmpty())
            m_aiSplitter->setSizes(sizes);
    } else {
        m_aiPanel->hide();
    }
    NYX::writeLocalSetting(QStringLiteral("AI"), QStringLiteral("panelOpen"),
                           on ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- Windows and placement ----------------------------------------------------------------------------

namespace {

int nextUtilityPid()
{
    static int counter = -1;
    return counter--;
}

} // namespace

const ModuleContainer::SubWindowRecord *ModuleContainer::recordOf(const QMdiSubWindow *subWindow) const
{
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
    if (!subWindow || !subWindow->widget() || formOf(subWindow))
        return QString();
    return QStringLiteral("%1--%2").arg(contextId(),
                                        QString::fromLatin1(subWindow->widget()->metaObject()->className()));
}

QSize ModuleContainer::subWindowChrome(const QMdiSubWindow *subWindow)
{
    if (!subWindow)
        return QSize(0, 0);
    const QStyle *style = subWindow->style();
    const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, subWindow);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subWindow);
    return QSize(2 * frame, frame + title);
}

QSize ModuleContainer::computeSubWindowSize(const QMdiSubWindow *subWindow, const QSize &content,
                                            const QSize &fit, int minHeight, const QSize &viewport)
{
    int width = content.width();
    int height = qMax(content.height(), minHeight);
    if (fit.isValid()) {
        const QSize chrome = subWindowChrome(subWindow);
        width = qMax(width, chrome.width() + fit.width());
        height = qMax(height, chrome.height() + fit.height());
    }
    if (viewport.width() > 100 && viewport.height() > 100) {
        width = qMin(width, viewport.width());
        height = qMin(height, viewport.height());
    }
    return QSize(width, height);
}

QPoint ModuleContainer::clampToViewport(const QPoint &position, const QSize &size, const QSize &viewport)
{
    const int x = qMax(0, qMin(position.x(), qMax(0, viewport.width() - size.width())));
    const int y = qMax(0, qMin(position.y(), qMax(0, viewport.height() - size.height())));
    return QPoint(x, y);
}

QSize ModuleContainer::fitRestoreTarget(const QSize &fitted, const QSize &current, bool mouseDown,
                                        bool maximized)
{
    if (!fitted.isValid() || !current.isValid() || mouseDown || maximized)
        return QSize();
    if (current.width() >= fitted.width() && current.height() >= fitted.height())
        return QSize();
    return QSize(qMax(fitted.width(), current.width()), qMax(fitted.height(), current.height()));
}

QRect ModuleContainer::viewportRect() const
{
    const QWidget *viewport = m_mdiArea ? m_mdiArea->viewport() : nullptr;
    return viewport ? viewport->rect() : QRect();
}

QSize ModuleContainer::viewportSize() const
{
    return viewportRect().size();
}

bool ModuleContainer::viewportReady() const
{
    if (!m_mdiArea || !m_mdiArea->viewport() || !isVisible() || m_visualMaximizeQueued)
        return false;
    const QRect viewport = viewportRect();
    return viewport.isValid() && viewport.width() >= minimumViewportSide &&
           viewport.height() >= minimumViewportSide;
}

QPropertyAnimation *ModuleContainer::runningMoveAnimation(QMdiSubWindow *subWindow) const
{
    QPropertyAnimation *animation = m_animations.value(subWindow).data();
    return animation && animation->state() == QAbstractAnimation::Running ? animation : nullptr;
}

void ModuleContainer::stopSubWindowAnimation(QMdiSubWindow *subWindow)
{
    if (QPropertyAnimation *animation = m_animations.value(subWindow).data())
        animation->stop();
    m_animations.remove(subWindow);
}

QPoint ModuleContainer::restingPosition(QMdiSubWindow *subWindow) const
{
    if (QPropertyAnimation *animation = runningMoveAnimation(subWindow)) {
        const QVariant end = animation->endValue();
        if (end.canConvert<QPoint>())
            return end.toPoint();
    }
    return subWindow->pos();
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
        fglSubWindow->setWindowFlags(fglSubWindow->windowFlags() & ~Qt::WindowCloseButtonHint);
        fglSubWindow->setFont(QApplication::font());
        fglSubWindow->setWidget(form);
        m_mdiArea->addSubWindow(fglSubWindow);
        subWindow = fglSubWindow;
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
    subWindow->setStyle(MdiSubWindowStyle::instance());
    if (!title.isEmpty())
        subWindow->setWindowTitle(title);

    m_windows.append(subWindow);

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
    m_stack.append(SubWindowRecord{subWindow, pid, parentPid, isRelated, groupId, false});

    connect(subWindow, &QObject::destroyed, this, &ModuleContainer::onSubWindowDestroyed);
    const QPointer<QMdiSubWindow> subGuard(subWindow);
    connect(widget, &QObject::destroyed, subWindow, [subGuard] {
        if (subGuard)
            subGuard->deleteLater();
    });

    if (form) {
        form->applyContainerMenus();
        subWindow->installEventFilter(form);
        FormLifecycleManager::instance()->notifyFormAddedToContainer(form, this);
    }

    // Initial size.
    const int minHeight = subWindow->minimumHeight();
    const QSize content(widget->width(), qMax(widget->height(), minHeight));
    const QSize fit = form ? form->contentSize() : QSize();
    QSize viewport;
    const bool ready = viewportReady();
    if (ready) {
        if (fit.isValid()) {
            fitToContent(fit + subWindowChrome(subWindow), false);
            m_fittedOnce = true;
        }
        viewport = viewportSize();
    } else {
        m_pendingFits.append(PendingFit{subWindow, fit, minHeight, title, false, QPoint()});
        NYX::writeMdiLog(QStringLiteral("GEOM fit deferred title=%1 fit=%2x%3 reason=viewport-not-final")
                             .arg(title)
                             .arg(fit.width())
                             .arg(fit.height()));
    }
    QSize size = computeSubWindowSize(subWindow, content, fit, minHeight, viewport);
    if (size.width() <= 100 || size.height() <= 100) {
        const QSize area = m_mdiArea->size();
        size = QSize(qMax(800, int(0.9 * area.width())), qMax(minHeight, int(0.9 * area.height())));
    }
    subWindow->resize(size);

    // Position from the settings (forms only). Before the first show the area is not final: the
    // position waits with the pending fit.
    bool positionRestored = false;
    if (form) {
        const QHash<QString, QString> group = NYX::readSettingsGroup(form->settingsKey());
        if (group.contains(QStringLiteral("posX")) && group.contains(QStringLiteral("posY"))) {
            const QPoint saved(group.value(QStringLiteral("posX")).toInt(),
                               group.value(QStringLiteral("posY")).toInt());
            if (ready) {
                const QSize area = m_mdiArea->size();
                if (saved.x() >= 0 && saved.x() < area.width() && saved.y() >= 0 &&
                    saved.y() < area.height()) {
                    placeFromSettings(subWindow, saved);
                    positionRestored = true;
                }
            } else if (saved.x() >= 0 && saved.y() >= 0) {
                m_pendingFits.last().hasSavedPosition = true;
                m_pendingFits.last().savedPosition = saved;
                positionRestored = true;
            }
        }
    }

    // Size from the settings (other widgets only).
    const QString subKey = subWindowSettingsKey(subWindow);
    QHash<QString, QString> subGroup;
    if (!subKey.isEmpty()) {
        subGroup = NYX::readSettingsGroup(subKey);
        const int width = subGroup.value(QStringLiteral("width")).toInt();
        const int height = subGroup.value(QStringLiteral("height")).toInt();
        if (width > 50 && height > 50) {
            subWindow->resize(width, height);
            NYX::writeMdiLog(
                QStringLiteral("GEOM restore key='%1' %2x%3").arg(subKey).arg(width).arg(height));
        }
    }

    // A text editor with a fixed column width.
    if (!form && widget->inherits("TextEditorWidget")) {
        const int fixedWidth = widget->property("fixedColumnWidth").toInt();
        if (fixedWidth > 0) {
            int width = fixedWidth + subWindowChrome(subWindow).width();
            if (ready)
                width = qMin(width, viewport.width());
            subWindow->resize(width, subWindow->height());
        }
    }

    // A related window opens centred on its reference window.
    if (!positionRestored && isRelated && m_windows.size() > 1) {
        QMdiSubWindow *reference = nullptr;
        if (pid < 0 && parentPid > 0) {
            for (const SubWindowRecord &record : std::as_const(m_stack)) {
                if (record.window != subWindow && record.pid == parentPid) {
                    reference = record.window;
                    break;
                }
            }
        } else if (m_windows.first() && m_windows.first() != subWindow) {
            reference = m_windows.first();
        }
        if (reference) {
            const QRect ref = reference->geometry();
            const QPoint centred(ref.x() + (ref.width() - subWindow->width()) / 2,
                                 ref.y() + (ref.height() - subWindow->height()) / 2);
            const QPoint target = clampToViewport(centred, subWindow->size(), viewportSize());
            subWindow->move(target);
            trace("ModuleContainer::addWindow",
                  QStringLiteral("Related window: centered at %1,%2").arg(target.x()).arg(target.y()));
        }
    }

    if (ready && fit.isValid())
        keepInside(subWindow, viewport, title);

    m_adjustingGeometry = true;
    subWindow->showNormal();
    m_adjustingGeometry = false;
    connect(subWindow, &QMdiSubWindow::windowStateChanged, this, &ModuleContainer::onSubWindowStateChanged);

    if (!subKey.isEmpty() && subGroup.value(QStringLiteral("windowIsMaximized")) == QLatin1String("1")) {
        if (SubWindowRecord *record = mutableRecordOf(subWindow))
            record->visuallyMaximized = true;
        m_fillRestore.insert(subWindow, subWindow->geometry());
        m_adjustingGeometry = true;
        subWindow->setGeometry(viewportRect());
        m_adjustingGeometry = false;
    }

    m_mdiArea->setActiveSubWindow(subWindow);

    const int animation = animationSetting();
    if (animation != noAnimation) {
        auto *slide = new QPropertyAnimation(subWindow, "pos", subWindow);
        slide->setDuration(slideInMs);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        const QPoint end = subWindow->pos();
        slide->setEndValue(end);
        if (animation == 1)
            slide->setStartValue(QPoint(end.x(), -subWindow->height()));
        else if (animation == 2)
            slide->setStartValue(QPoint(end.x(), m_mdiArea->height()));
        else
            slide->setStartValue(QPoint(m_mdiArea->width(), end.y()));
        m_animations.insert(subWindow, slide);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }

    repaintSubWindows();
    Q_EMIT windowAdded(subWindow);
    updateWindowCount();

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

// Moves a sub-window to its saved position, stepping 30 px down and right past sub-windows that sit
// exactly there (back to 30 at the area's right or bottom edge).
void ModuleContainer::placeFromSettings(QMdiSubWindow *subWindow, const QPoint &saved)
{
    subWindow->move(saved);
    if (m_windows.size() <= 1)
        return;
    QPoint candidate = saved;
    const QSize area = m_mdiArea->size();
    for (int attempt = 0; attempt < cascadeTries; ++attempt) {
        bool taken = false;
        for (QMdiSubWindow *other : std::as_const(m_windows)) {
            if (other && other != subWindow && restingPosition(other) == candidate)
                taken = true;
        }
        if (!taken)
            break;
        candidate += QPoint(cascadeStep, cascadeStep);
        if (candidate.x() + subWindow->width() > area.width())
            candidate.setX(cascadeStep);
        if (candidate.y() + subWindow->height() > area.height())
            candidate.setY(cascadeStep);
    }
    if (candidate != subWindow->pos())
        subWindow->move(candidate);
}

// --- Fitting --------------------------------------------------------------------------------------------

void ModuleContainer::fitToContent(const QSize &need, bool mayShrink)
{
    if (m_sizeRestored || m_visuallyMaximized || isMaximized() || isMinimized() || !m_mdiArea ||
        !m_mdiArea->viewport() || !need.isValid())
        return;
    QScreen *chosen = nullptr;
    const bool cursorScreen = m_firstShowUnplaced && QGuiApplication::platformName() == QLatin1String("xcb");
    if (cursorScreen)
        chosen = QGuiApplication::screenAt(QCursor::pos());
    if (!chosen)
        chosen = QGuiApplication::screenAt(frameGeometry().center());
    if (!chosen)
        chosen = screen();
    if (!chosen && window()->windowHandle())
        chosen = window()->windowHandle()->screen();
    if (!chosen)
        chosen = QGuiApplication::primaryScreen();
    const QRect available = chosen ? chosen->availableGeometry() : QRect();
    if (!available.isValid())
        return;
    const QSize chrome = size() - viewportSize();
    if (chrome.width() < 0 || chrome.height() < 0)
        return;
    const QSize frame = frameGeometry().size() - size();
    QSize wanted = chrome + need;
    if (!mayShrink)
        wanted = wanted.expandedTo(size());
    const int minWidth = 480;
    const int minHeight = 360;
    const QSize target(
        qMax(minWidth, qMin(wanted.width(), qMax(minWidth, available.width() - qMax(0, frame.width())))),
        qMax(minHeight,
             qMin(wanted.height(), qMax(minHeight, available.height() - qMax(0, frame.height())))));
    const bool changed = target != size();
    if (changed) {
        NYX::writeMdiLog(
            QStringLiteral("GEOM container fit context=%1 %2x%3 -> %4x%5 need=%6x%7 chrome=%8x%9 shrink=%10")
                .arg(contextId())
                .arg(width())
                .arg(height())
                .arg(target.width())
                .arg(target.height())
                .arg(need.width())
                .arg(need.height())
                .arg(chrome.width())
                .arg(chrome.height())
                .arg(mayShrink ? 1 : 0));
        resize(target);
    }
    if (!changed && !cursorScreen)
        return;
    const QSize frameSize = frameGeometry().size();
    if (cursorScreen) {
        const QPoint placed(available.x() + qMax(0, (available.width() - frameSize.width()) / 2),
                            available.y() + qMax(0, (available.height() - frameSize.height()) / 2));
        move(placed);
        NYX::writeMdiLog(QStringLiteral("GEOM container placed context=%1 screen=%2 at %3,%4")
                             .arg(contextId(), chosen->name())
                             .arg(placed.x())
                             .arg(placed.y()));
        return;
    }
    const QPoint current = pos();
    const int x = qMax(available.left(), qMin(current.x(), available.right() + 1 - frameSize.width()));
    const int y = qMax(available.top(), qMin(current.y(), available.bottom() + 1 - frameSize.height()));
    if (QPoint(x, y) != current)
        move(x, y);
}

void ModuleContainer::applyPendingFits()
{
    if (m_pendingFits.isEmpty() || !viewportReady())
        return;
    const QList<PendingFit> fits = std::exchange(m_pendingFits, {});
    QSize need;
    for (const PendingFit &entry : fits) {
        if (entry.window && entry.contentSize.isValid())
            need = need.isValid() ? need.expandedTo(entry.contentSize + subWindowChrome(entry.window))
                                  : entry.contentSize + subWindowChrome(entry.window);
    }
    if (need.isValid()) {
        fitToContent(need, !m_fittedOnce);
        m_fittedOnce = true;
    }
    const QSize viewport = viewportSize();
    const bool limit = viewport.width() > 100 && viewport.height() > 100;
    for (const PendingFit &entry : fits) {
        QMdiSubWindow *subWindow = entry.window.data();
        if (!subWindow)
            continue;
        QSize size(subWindow->width(), qMax(subWindow->height(), entry.minHeight));
        if (entry.contentSize.isValid())
            size = size.expandedTo(entry.contentSize + subWindowChrome(subWindow));
        if (limit)
            size = size.boundedTo(viewport);
        const bool large = size.width() > 100 && size.height() > 100;
        if (large && size != subWindow->size()) {
            resizeForFit(subWindow, size);
            NYX::writeMdiLog(
                QStringLiteral("GEOM fit applied title=%1 %2x%3 source=%4 viewport=%5x%6")
                    .arg(entry.title)
                    .arg(size.width())
                    .arg(size.height())
                    .arg(entry.contentSize.isValid() ? QStringLiteral("content") : QStringLiteral("clamp"))
                    .arg(viewport.width())
                    .arg(viewport.height()));
        }
        if (entry.contentSize.isValid() && large) {
            FitRecord &record = m_fitRecords[subWindow];
            record.fittedSize = size;
        }
        // A position from the settings waited for the area's final size.
        if (entry.hasSavedPosition) {
            const QSize area = m_mdiArea->size();
            const QPoint saved = entry.savedPosition;
            if (saved.x() < area.width() && saved.y() < area.height()) {
                stopSubWindowAnimation(subWindow);
                placeFromSettings(subWindow, saved);
            }
        }
        keepInside(subWindow, viewport, entry.title);
    }
}

void ModuleContainer::keepInside(QMdiSubWindow *subWindow, const QSize &viewport, const QString &title)
{
    if (!subWindow || viewport.width() <= 100 || viewport.height() <= 100)
        return;
    QList<QPoint> others;
    for (QMdiSubWindow *other : std::as_const(m_windows)) {
        if (other && other != subWindow)
            others.append(restingPosition(other));
    }
    const QPoint from = restingPosition(subWindow);
    int x = qMax(0, qMin(from.x(), qMax(0, viewport.width() - subWindow->width())));
    int y = qMax(0, qMin(from.y(), qMax(0, viewport.height() - subWindow->height())));
    for (int attempt = 0; attempt < cascadeTries; ++attempt) {
        if (!others.contains(QPoint(x, y)) || (x <= 0 && y <= 0))
            break;
        x = qMax(0, x - cascadeStep);
        y = qMax(0, y - cascadeStep);
    }
    const QPoint to(x, y);
    if (to == from)
        return;
    if (QPropertyAnimation *animation = runningMoveAnimation(subWindow))
        animation->setEndValue(to);
    else
        subWindow->move(to);
    NYX::writeMdiLog(QStringLiteral("GEOM keep-inside title=%1 %2x%3 pos %4,%5 -> %6,%7")
                         .arg(title)
                         .arg(subWindow->width())
                         .arg(subWindow->height())
                         .arg(from.x())
                         .arg(from.y())
                         .arg(x)
                         .arg(y));
}

void ModuleContainer::onSubWindowResized(QMdiSubWindow *subWindow, const QSize &oldSize, const QSize &newSize)
{
    if (m_fitResizing || !m_fitRecords.contains(subWindow))
        return;
    const QString title = subWindow->windowTitle();
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        NYX::writeMdiLog(QStringLiteral("GEOM fit released title=%1 user resized %2x%3 -> %4x%5")
                             .arg(title)
                             .arg(oldSize.width())
                             .arg(oldSize.height())
                             .arg(newSize.width())
                             .arg(newSize.height()));
        m_fitRecords.remove(subWindow);
        return;
    }
    FitRecord &record = m_fitRecords[subWindow];
    const bool maximized = subWindow->isMaximized() || m_fillRestore.contains(subWindow);
    const QSize target = fitRestoreTarget(record.fittedSize, newSize, false, maximized);
    if (!target.isValid())
        return;
    const bool restoring = record.restores < 2;
    NYX::writeMdiLog(
        QStringLiteral("GEOM fit lost title=%1 %2x%3 -> %4x%5 fitted=%6x%7 restored=%8 %9 by:")
            .arg(title)
            .arg(oldSize.width())
            .arg(oldSize.height())
            .arg(newSize.width())
            .arg(newSize.height())
            .arg(record.fittedSize.width())
            .arg(record.fittedSize.height())
            .arg(record.restores)
            .arg(restoring ? QStringLiteral("-> restoring") : QStringLiteral("-> left alone (limit)")));
    if (!restoring)
        return;
    ++record.restores;
    const QPointer<QMdiSubWindow> guard(subWindow);
    QTimer::singleShot(0, this, [this, guard] {
        if (!guard || !m_fitRecords.contains(guard))
            return;
        const bool maximized = guard->isMaximized() || m_fillRestore.contains(guard);
        const QSize target = fitRestoreTarget(m_fitRecords.value(guard).fittedSize, guard->size(),
                                              QGuiApplication::mouseButtons() != Qt::NoButton, maximized);
        if (!target.isValid())
            return;
        const QSize viewport = viewportSize();
        const QSize size = computeSubWindowSize(guard, target, QSize(), 0, viewport);
        if (size == guard->size())
            return;
        NYX::writeMdiLog(QStringLiteral("GEOM fit restored title=%1 %2x%3 -> %4x%5 viewport=%6x%7")
                             .arg(guard->windowTitle())
                             .arg(guard->width())
                             .arg(guard->height())
                             .arg(size.width())
                             .arg(size.height())
                             .arg(viewport.width())
                             .arg(viewport.height()));
        resizeForFit(guard, size);
        keepInside(guard, viewport, guard->windowTitle());
    });
}

void ModuleContainer::resizeForFit(QMdiSubWindow *subWindow, const QSize &size)
{
    m_fitResizing = true;
    subWindow->resize(size);
    m_fitResizing = false;
}

void ModuleContainer::recordFittedSize(QMdiSubWindow *subWindow, const QSize &size)
{
    if (!subWindow || !size.isValid())
        return;
    m_fitRecords[subWindow].fittedSize = size;
}

void ModuleContainer::refitSubWindow(QWidget *content, const QSize &contentSize)
{
    if (!content || !contentSize.isValid() || !m_mdiArea || !m_mdiArea->viewport())
        return;
    QMdiSubWindow *subWindow = nullptr;
    for (QMdiSubWindow *candidate : std::as_const(m_windows)) {
        if (candidate && candidate->widget() == content)
            subWindow = candidate;
    }
    if (!subWindow || subWindow->isMaximized() || m_fillRestore.contains(subWindow))
        return;
    const QString title = subWindow->windowTitle();
    if (!viewportReady()) {
        m_pendingFits.append(PendingFit{subWindow, contentSize, 0, title, false, QPoint()});
        NYX::writeMdiLog(QStringLiteral("GEOM refit deferred title=%1 fit=%2x%3 reason=viewport-not-final")
                             .arg(title)
                             .arg(contentSize.width())
                             .arg(contentSize.height()));
        return;
    }
    const QSize need = contentSize + subWindowChrome(subWindow);
    fitToContent(need, false);
    m_fittedOnce = true;
    const QSize viewport = viewportSize();
    QSize fit = subWindow->size().expandedTo(need);
    if (viewport.width() > 100 && viewport.height() > 100)
        fit = fit.boundedTo(viewport);
    if (fit.width() > 100 && fit.height() > 100) {
        if (fit != subWindow->size()) {
            NYX::writeMdiLog(QStringLiteral("GEOM refit title=%1 %2x%3 -> %4x%5 need=%6x%7 viewport=%8x%9")
                                 .arg(title)
                                 .arg(subWindow->width())
                                 .arg(subWindow->height())
                                 .arg(fit.width())
                                 .arg(fit.height())
                                 .arg(contentSize.width())
                                 .arg(contentSize.height())
                                 .arg(viewport.width())
                                 .arg(viewport.height()));
            resizeForFit(subWindow, fit);
        }
        recordFittedSize(subWindow, fit);
    }
    keepInside(subWindow, viewport, title);
}

// --- Activation and stacking ----------------------------------------------------------------------------

void ModuleContainer::bringToStackTop(QWidget *widget)
{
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
    if (groupId == 0 || m_stack.isEmpty() || !m_mdiArea)
        return;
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
    if (!subWindow) {
        repaintSubWindows();
        Q_EMIT windowActivated(nullptr);
        return;
    }
    if (m_redirectingActivation)
        return;
    const SubWindowRecord *record = recordOf(subWindow);
    const int group = record ? record->groupId : 0;
    QList<QMdiSubWindow *> companions;
    QMdiSubWindow *topmost = findTopmostRelatedChild(subWindow, &companions);
    if (topmost && topmost != subWindow) {
        m_redirectingActivation = true;
        const QPointer<QMdiSubWindow> target(topmost);
        QTimer::singleShot(0, this, [this, target, group] {
            if (target && m_mdiArea) {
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
        QTimer::singleShot(0, this, [this, guard] {
            if (!guard || !m_mdiArea)
                return;
            const bool blocked = m_mdiArea->blockSignals(true);
            guard->raise();
            m_mdiArea->blockSignals(blocked);
        });
    }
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
    auto *destroyed = static_cast<QMdiSubWindow *>(obj);
    QMdiSubWindow *successor = nullptr;
    const QMdiSubWindow *current = m_mdiArea ? m_mdiArea->currentSubWindow() : nullptr;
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
    m_windows.removeAll(destroyed);
    m_fitRecords.remove(destroyed);
    m_animations.remove(destroyed);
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
        if (isWindow() && !key.isEmpty() && !isMinimized()) {
            if (m_visuallyMaximized || isMaximized()) {
                NYX::WindowGeometryRecord record;
                record.maximized = true;
                record.valid = true;
                NYX::writeWindowGeometry(key, record);
            } else {
                NYX::writeWindowGeometry(key, NYX::captureWindowGeometry(this, false, geometry()));
            }
        }
        Q_EMIT lastWindowClosed();
        close();
    }
}

void ModuleContainer::closeEvent(QCloseEvent *event)
{
    trace("closeEvent",
          QStringLiteral("contextId=%1, windowCount=%2").arg(contextId()).arg(m_windows.size()));
    saveSettings();
    m_shownOnce = false;
    if (!m_windows.isEmpty()) {
        QMdiSubWindow *newest = m_windows.last();
        if (!newest) {
            m_windows.removeLast();
        } else if (FglForm *form = formOf(newest)) {
            FormLifecycleManager::instance()->requestClose(form, FormLifecycleManager::ContainerClosing,
                                                           "ModuleContainer::closeAllWindows");
        } else {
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

// --- Application-wide event filter ----------------------------------------------------------------------

bool ModuleContainer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        // Every key of the application passes here: only Ctrl+Tab and Escape concern the container.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape)
            return false;
        break;
    }
    case QEvent::Close:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::WindowStateChange:
    case QEvent::ParentChange:
        break;
    default:
        return false;
    }
    if (type == QEvent::KeyPress) {
        // The key reaches the container's native window first, then the focus widget.
        const bool inside = watched->isWidgetType()
                                ? (watched == this || isAncestorOf(static_cast<QWidget *>(watched)))
                                : watched == windowHandle();
        auto *key = static_cast<QKeyEvent *>(event);
        if (inside && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier) && m_mdiArea && m_mdiArea->subWindowList().size() > 1) {
            if (key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier))
                m_mdiArea->activatePreviousSubWindow();
            else
                m_mdiArea->activateNextSubWindow();
            return true;
        }
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape)
            return m_escapeKey.filter(watched, key);
    }
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);

    auto *subWindow = qobject_cast<QMdiSubWindow *>(widget);
    if (type == QEvent::Close && subWindow && m_mdiArea && subWindow->mdiArea() == m_mdiArea) {
        m_subWindowClosing = true;
        QTimer::singleShot(0, this, [this] { m_subWindowClosing = false; });
        const QString key = subWindowSettingsKey(subWindow);
        if (!key.isEmpty()) {
            const bool filled = isVisuallyMaximized(subWindow);
            NYX::WindowGeometryRecord record =
                NYX::captureWindowGeometry(subWindow, filled, subWindow->geometry());
            record.skipPosition = true;
            NYX::writeWindowGeometry(key, record);
            NYX::writeMdiLog(QStringLiteral("GEOM save key='%1' %2x%3 at %4,%5 maximized=%6")
                                 .arg(key)
                                 .arg(subWindow->width())
                                 .arg(subWindow->height())
                                 .arg(subWindow->x())
                                 .arg(subWindow->y())
                                 .arg(filled ? 1 : 0));
        }
        return false;
    }
    if (type == QEvent::Resize && subWindow && m_windows.contains(subWindow)) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        onSubWindowResized(subWindow, resize->oldSize(), resize->size());
        return false;
    }
    if ((type == QEvent::Move || type == QEvent::Resize) && widget == window()) {
        trackEdges(event);
        return false;
    }
    if (type == QEvent::WindowStateChange && widget == window()) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        const Qt::WindowStates bits = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
        if ((change->oldState() & bits) != (widget->windowState() & bits)) {
            shiftSubWindows(-m_appliedAnchorOffset);
            m_anchorWindow = widget;
            resetWindowAnchor();
            m_windowStateSettling = true;
            restartAnchorSettleTimer();
        }
        return false;
    }
    if (type == QEvent::ParentChange && widget == this) {
        m_anchorWindow = window();
        resetWindowAnchor();
        return false;
    }
    if (type == QEvent::Move && subWindow && m_windows.contains(subWindow)) {
        if (m_repaintTimer)
            m_repaintTimer->start();
        return false;
    }
    return false;
}

void ModuleContainer::trackEdges(QEvent *event)
{
    QWidget *w = window();
    if (!w || !w->windowHandle() || w->isMinimized())
        return;
    const bool tracked = m_anchorWindow == w && m_anchorGeometry.isValid() && event->spontaneous();
    if (tracked) {
        restartAnchorSettleTimer();
        if (m_windowStateSettling || w->isMaximized() || w->isFullScreen()) {
            resetWindowAnchor();
            return;
        }
        const QRect cur = w->windowHandle()->geometry();
        QPoint offset = m_anchorOffset;
        if (cur.isValid()) {
            if (cur.width() != m_anchorGeometry.width() && qAbs(cur.right() - m_anchorGeometry.right()) <= 1)
                offset.setX(m_anchorGeometry.left() - cur.left());
            if (cur.height() != m_anchorGeometry.height() &&
                qAbs(cur.bottom() - m_anchorGeometry.bottom()) <= 1)
                offset.setY(m_anchorGeometry.top() - cur.top());
        }
        m_anchorOffset = offset;
        const QPoint delta = offset - m_appliedAnchorOffset;
        m_appliedAnchorOffset = offset;
        shiftSubWindows(delta);
        return;
    }
    m_anchorWindow = w;
    resetWindowAnchor();
}

void ModuleContainer::resetWindowAnchor()
{
    const QWidget *anchor = m_anchorWindow.data();
    m_anchorGeometry = anchor && anchor->windowHandle() ? anchor->windowHandle()->geometry() : QRect();
    m_anchorOffset = QPoint();
    m_appliedAnchorOffset = QPoint();
}

void ModuleContainer::shiftSubWindows(const QPoint &delta)
{
    if (delta.isNull())
        return;
    for (QMdiSubWindow *subWindow : std::as_const(m_windows)) {
        if (!subWindow || subWindow->isMaximized() || subWindow->isMinimized() ||
            isVisuallyMaximized(subWindow))
            continue;
        if (QPropertyAnimation *animation = runningMoveAnimation(subWindow)) {
            const QVariant end = animation->endValue();
            const QPoint base = end.canConvert<QPoint>() ? end.toPoint() : subWindow->pos();
            animation->setEndValue(base + delta);
        } else {
            subWindow->move(subWindow->pos() + delta);
        }
    }
}

void ModuleContainer::restartAnchorSettleTimer()
{
    if (!m_anchorSettleTimer) {
        m_anchorSettleTimer = new QTimer(this);
        m_anchorSettleTimer->setSingleShot(true);
        m_anchorSettleTimer->setInterval(settleDelayMs);
        connect(m_anchorSettleTimer, &QTimer::timeout, this, [this] {
            m_windowStateSettling = false;
            resetWindowAnchor();
        });
    }
    m_anchorSettleTimer->start();
}

// --- Move, resize, show ---------------------------------------------------------------------------------

void ModuleContainer::restartSaveTimer()
{
    if (!m_saveTimer) {
        m_saveTimer = new QTimer(this);
        m_saveTimer->setSingleShot(true);
        m_saveTimer->setInterval(saveDelayMs);
        connect(m_saveTimer, &QTimer::timeout, this, &ModuleContainer::saveSettings);
    }
    m_saveTimer->start();
}

void ModuleContainer::moveEvent(QMoveEvent *event)
{
    Container::moveEvent(event);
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
        restoreSettings();
        Container::showEvent(event);
        m_firstShowUnplaced = !testAttribute(Qt::WA_Moved);
    } else {
        Container::showEvent(event);
        m_firstShowUnplaced = false;
    }
    applyPendingFits();
    m_firstShowUnplaced = false;
}

// --- Maximise -------------------------------------------------------------------------------------------

bool ModuleContainer::isVisuallyMaximized(const QMdiSubWindow *subWindow) const
{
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
    if (!subWindow || (newState & Qt::WindowMinimized))
        return;
    if (newState & Qt::WindowMaximized) {
        maximizeAsResize(subWindow);
        return;
    }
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

void ModuleContainer::maximizeAsResize(QMdiSubWindow *subWindow)
{
    if (!subWindow || !m_mdiArea || !m_mdiArea->viewport())
        return;
    const QRect viewport = viewportRect();
    if (!viewport.isValid() || viewport.isEmpty())
        return;
    stopSubWindowAnimation(subWindow);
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
        const QRect restore = m_fillRestore.value(subWindow);
        if (restore.isValid())
            subWindow->setGeometry(restore);
    }
    m_adjustingGeometry = false;
}

void ModuleContainer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && !settingsKey().isEmpty()) {
        const QString key = settingsKey();
        if (isMaximized()) {
            if (!m_visuallyMaximized) {
                m_visuallyMaximized = true;
                m_visualMaximizeQueued = true;
                NYX::WindowGeometryRecord record;
                record.maximized = true;
                record.valid = true;
                NYX::writeWindowGeometry(key, record);
                NYX::writeSettingsLog(QStringLiteral("CONTAINER state key=%1 event=maximized").arg(key));
                NYX::writeSettingsLog(
                    NYX::geometryTraceLine("container/changeEvent queues applyVisualMaximize", this));
                QTimer::singleShot(0, this, &ModuleContainer::applyVisualMaximize);
            } else if (m_visualMaximizeClock.isValid() &&
                       m_visualMaximizeClock.elapsed() >= secondMaximizeMs) {
                NYX::writeSettingsLog(
                    QStringLiteral("CONTAINER state key=%1 event=maximized (second click, restore)")
                        .arg(key));
                QTimer::singleShot(0, this, &ModuleContainer::restoreFromVisualMaximize);
            } else {
                NYX::writeSettingsLog(
                    QStringLiteral("CONTAINER state key=%1 event=maximized (suppressed, already visual-max)")
                        .arg(key));
            }
        } else if (isMinimized() || m_applyingVisualMaximize || m_visuallyMaximized) {
            NYX::writeSettingsLog(QStringLiteral("CONTAINER state key=%1 event=minimized").arg(key));
        } else {
            NYX::WindowGeometryRecord record;
            record.valid = true;
            NYX::writeWindowGeometry(key, record);
            NYX::writeSettingsLog(QStringLiteral("CONTAINER state key=%1 event=normal").arg(key));
        }
    }
    Container::changeEvent(event);
}

void ModuleContainer::applyVisualMaximize()
{
    if (m_applyingVisualMaximize)
        return;
    if (m_restoreAnimation && m_restoreAnimation->state() == QAbstractAnimation::Running)
        m_restoreAnimation->stop();
    QScreen *target = screen();
    if (!target && window()->windowHandle())
        target = window()->windowHandle()->screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    const QRect available = target ? target->availableGeometry() : QRect();
    if (available.isValid()) {
        m_applyingVisualMaximize = true;
        ++m_visualMaximizePasses;
        NYX::writeSettingsLog(NYX::geometryTraceLine("container/applyVisualMaximize entry", this) +
                              QStringLiteral(" pass=%1").arg(m_visualMaximizePasses));
        // Out of the platform's maximised state first. The window manager answers that request on its own
        // time and may put its remembered normal rectangle back after ours: the geometry is given again
        // once it has settled.
        if (isMaximized())
            setWindowState(windowState() & ~Qt::WindowMaximized);
        NYX::writeSettingsLog(NYX::geometryTraceLine("container/applyVisualMaximize measure", this));
        const QRect wanted = NYX::visualMaximizeRect(available, NYX::windowFrameMargins(this));
        setGeometry(wanted);
        NYX::writeSettingsLog(NYX::geometryTraceLine("container/applyVisualMaximize applied", this) +
                              NYX::visualMaximizeText(available, wanted));
        m_visuallyMaximized = true;
        m_visualMaximizeGeometry = wanted;
        m_visualMaximizeClock.start();
        // The window manager leaves its maximised state on its own time: it may still have reported the
        // frame of a maximised window (often none) or put its remembered normal rectangle back. Once it has
        // settled the margins are measured again and the geometry given again where it differs.
        QTimer::singleShot(windowManagerSettleMs, this, [this, available, wanted] {
            if (!m_visuallyMaximized || m_visualMaximizeGeometry != wanted || isMaximized())
                return;
            const QRect again = NYX::visualMaximizeRect(available, NYX::windowFrameMargins(this));
            if (geometry() == again)
                return;
            setGeometry(again);
            m_visualMaximizeGeometry = again;
            NYX::writeSettingsLog(NYX::geometryTraceLine("container/applyVisualMaximize settled", this) +
                                  QStringLiteral(" wanted=%1").arg(NYX::geometryText(again)));
        });
        window()->raise();
        window()->activateWindow();
        m_applyingVisualMaximize = false;
    }
    m_visualMaximizeQueued = false;
    applyPendingFits();
}

void ModuleContainer::restoreFromVisualMaximize()
{
    const QString key = settingsKey();
    QScreen *target = screen();
    if (!target && windowHandle())
        target = windowHandle()->screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    const QRect available = target ? target->availableGeometry() : QRect();
    QRect restored = NYX::readWindowGeometry(key).rect;
    if (restored.isValid())
        restored = NYX::clampRectInto(restored, available);
    m_applyingVisualMaximize = true;
    if (isMaximized())
        showNormal();
    m_visuallyMaximized = false;
    m_applyingVisualMaximize = false;
    m_visualMaximizeGeometry = QRect();
    m_visualMaximizeClock.invalidate();
    NYX::writeSettingsLog(NYX::geometryTraceLine("container/restoreFromVisualMaximize", this));
    if (restored.isValid()) {
        if (animationSetting() == noAnimation) {
            setGeometry(restored);
        } else {
            if (m_restoreAnimation)
                m_restoreAnimation->stop();
            auto *animation = new QPropertyAnimation(this, "geometry", this);
            animation->setDuration(restoreAnimationMs);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            animation->setStartValue(geometry());
            animation->setEndValue(restored);
            m_restoreAnimation = animation;
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    NYX::writeSettingsLog(QStringLiteral("CONTAINER state key=%1 event=restore -> %2x%3 at %4,%5")
                              .arg(key)
                              .arg(restored.width())
                              .arg(restored.height())
                              .arg(restored.x())
                              .arg(restored.y()));
}

// --- Settings -------------------------------------------------------------------------------------------

QString ModuleContainer::settingsKey() const
{
    if (NYX::isCorruptNumberText(contextId())) {
        std::fprintf(stderr, "ModuleContainer::settingsKey() WARNING: Corrupted contextId detected: %s\n",
                     contextId().toUtf8().constData());
        return QString();
    }
    QString context = contextId();
    QString company = companyId();
    context.replace(QLatin1Char(' '), QLatin1Char('_'));
    company.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("Container_%1_%2").arg(context, company);
}

void ModuleContainer::restoreSettings()
{
    const QString key = settingsKey();
    if (key.isEmpty()) {
        NYX::writeSettingsLog(QStringLiteral("CONTAINER restore skipped empty-key"));
        return;
    }
    const QHash<QString, QString> group = NYX::readSettingsGroup(key);
    const QString posX = group.value(QStringLiteral("posX"));
    const QString posY = group.value(QStringLiteral("posY"));
    const QString width = group.value(QStringLiteral("width"));
    const QString height = group.value(QStringLiteral("height"));
    const QString maximized = group.value(QStringLiteral("windowIsMaximized"));
    NYX::writeSettingsLog(QStringLiteral("CONTAINER restore key=%1 pos=%2,%3 size=%4x%5 maximized=%6")
                              .arg(key, posX, posY, width, height, maximized));
    if (posX.isEmpty() && width.isEmpty()) {
        NYX::writeSettingsLog(
            QStringLiteral("CONTAINER restore skipped key=%1 reason=no-saved-settings").arg(key));
        return;
    }
    if (maximized == QLatin1String("1")) {
        NYX::writeSettingsLog(QStringLiteral("CONTAINER restore apply-maximized key=%1").arg(key));
        m_visualMaximizeQueued = true;
        m_sizeRestored = true;
        m_visuallyMaximized = true;
        NYX::writeSettingsLog(
            NYX::geometryTraceLine("container/restoreSettings queues applyVisualMaximize", this));
        QTimer::singleShot(0, this, &ModuleContainer::applyVisualMaximize);
        return;
    }
    QScreen *target = screen();
    if (!target && windowHandle())
        target = windowHandle()->screen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    const QRect available = target ? target->availableGeometry() : QRect();
    const int w = width.toInt();
    const int h = height.toInt();
    if (!width.isEmpty() && !height.isEmpty() && w > 100 && h > 100) {
        m_sizeRestored = true;
        const QSize applied(qMin(w, available.width()), qMin(h, available.height()));
        resize(applied);
        NYX::writeSettingsLog(QStringLiteral("CONTAINER restore apply-size key=%1 size=%2x%3")
                                  .arg(key)
                                  .arg(applied.width())
                                  .arg(applied.height()));
    }
    if (!posX.isEmpty() && !posY.isEmpty()) {
        const int x = posX.toInt();
        const int y = posY.toInt();
        QRect desktop;
        for (const QScreen *s : QGuiApplication::screens())
            desktop = desktop.united(s->geometry());
        if (x >= desktop.left() && x < desktop.right() && y >= desktop.top() && y < desktop.bottom()) {
            // The stored position is the client area's: the container is placed by its client area, so
            // that it does not creep by its frame margins at every start.
            const QPointer<ModuleContainer> guard(this);
            QTimer::singleShot(0, this, [guard, key, x, y] {
                if (!guard)
                    return;
                guard->setGeometry(QRect(QPoint(x, y), guard->size()));
                NYX::writeSettingsLog(
                    QStringLiteral("CONTAINER restore apply-pos key=%1 pos=%2,%3").arg(key).arg(x).arg(y));
            });
        } else {
            NYX::writeSettingsLog(QStringLiteral("CONTAINER restore skip-pos key=%1 pos=%2,%3 "
                                                 "reason=outside-virtual-geometry")
                                      .arg(key)
                                      .arg(x)
                                      .arg(y));
        }
    }
}

void ModuleContainer::saveSettings()
{
    if (m_visuallyMaximized) {
        const QRect g = geometry();
        const QRect v = m_visualMaximizeGeometry;
        const bool kept = v.isValid() && qAbs(g.left() - v.left()) <= maximizedDeltaPx &&
                          qAbs(g.top() - v.top()) <= maximizedDeltaPx &&
                          qAbs(g.right() - v.right()) <= maximizedDeltaPx &&
                          qAbs(g.bottom() - v.bottom()) <= maximizedDeltaPx;
        if (!kept && !m_visualMaximizeQueued)
            m_visuallyMaximized = false;
    }
    const QString key = settingsKey();
    if (key.isEmpty()) {
        NYX::writeSettingsLog(QStringLiteral("CONTAINER save skipped empty-key"));
        return;
    }
    if (m_visuallyMaximized || isMaximized() || isMinimized()) {
        NYX::WindowGeometryRecord record;
        record.valid = true;
        record.maximized = m_visuallyMaximized || isMaximized();
        NYX::writeWindowGeometry(key, record);
        NYX::writeSettingsLog(
            QStringLiteral("CONTAINER save key=%1 state=%2")
                .arg(key, record.maximized ? QStringLiteral("maximized") : QStringLiteral("minimized")));
        return;
    }
    if (isWindow() && !m_windows.isEmpty()) {
        const QRect g = geometry();
        NYX::writeWindowGeometry(key, NYX::captureWindowGeometry(this, false, g));
        NYX::writeSettingsLog(QStringLiteral("CONTAINER save key=%1 pos=%2,%3 size=%4x%5")
                                  .arg(key)
                                  .arg(g.x())
                                  .arg(g.y())
                                  .arg(g.width())
                                  .arg(g.height()));
        return;
    }
    NYX::writeSettingsLog(QStringLiteral("CONTAINER save skipped key=%1 isWindow=%2 subWindows=%3")
                              .arg(key)
                              .arg(isWindow() ? 1 : 0)
                              .arg(m_windows.size()));
}
