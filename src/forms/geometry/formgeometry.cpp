/*
 * Sizes, places and tracks the window of one form. restoreWindowSize() takes the saved size or
 * measures the content, then applies the saved position, the maximised state or a place beside a
 * neighbour; much of that finishes in timers, because the frame is known only once the window is
 * on screen. After armTracking(), moves and resizes lead through formMoved() and formResized() to
 * snapping and a delayed save. A form inside a container or tab host can instead follow its
 * content: restoreFromContent() stores m_contentSize, and refit() grows the form from there.
 */
#include "forms/geometry/formgeometry.h"

#include "core/geometry/windowgeometry.h"
#include "core/log/functiontrace.h"
#include "core/settings/localsettings.h"
#include "core/settings/settingsini.h"
#include "forms/chrome/formfieldvisibility.h"
#include "forms/fglform.h"
#include "forms/formcontainer.h"
#include "forms/formcontroller.h"
#include "forms/geometry/containerlist.h"
#include "forms/geometry/formgeometryrules.h"
#include "forms/geometry/windowgeometrylog.h"
#include "forms/geometry/windowutils.h"
#include "widgets/mdimodequery.h"
#include "widgets/menu/actionmenu.h"
#include "widgets/menu/ringmenu.h"
#include "widgets/tabhost.h"
#include "widgets/table/tableview.h"

#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Rules = NYX::FormGeometryRules;

namespace {

const QLatin1String kWidthKey("width");
const QLatin1String kHeightKey("height");
const QLatin1String kPosXKey("posX");
const QLatin1String kPosYKey("posY");
const QLatin1String kMaximizedKey("windowIsMaximized");

constexpr int topLevelTopChrome = 57;
constexpr int hostedTopChrome = 2;
constexpr int colorStripChrome = 3;
constexpr int defaultRingWidth = 120;
constexpr int minimumChromeHeight = 20;
constexpr int smallContentWidth = 200;
constexpr int smallContentHeight = 100;
constexpr int fallbackContentWidth = 600;
constexpr int fallbackContentHeight = 400;
constexpr int wideContentHint = 400;
constexpr int neighbourGap = 10;
// A shown window waits at most 50 x 20 ms for the window manager's frame.
constexpr int frameWaitStepMs = 20;
constexpr int maxFrameWaits = 50;

void log(const QString &text)
{
    NYX::writeSettingsLog(text);
}

// Counts buttons that are not hidden themselves. isHidden() is used because isVisible() would be
// false for every button while the form is not on screen yet, which is when the size is worked
// out.
int visibleOptionCount(const RingMenu *menu)
{
    if (!menu)
        return 0;
    const QList<QPushButton *> buttons = menu->buttons();
    return int(std::count_if(buttons.cbegin(), buttons.cend(),
                             [](const QPushButton *button) { return button && !button->isHidden(); }));
}

QRect screenArea(const QScreen *screen)
{
    return screen ? screen->availableGeometry() : QRect();
}

// The nearest container holding the widget, or null.
FormContainer *containerOf(const QWidget *widget)
{
    // The walk begins at the parent, so a widget that is a container itself yields the one around
    // it.
    for (QWidget *parent = widget ? widget->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        if (FormContainer *container = formContainer(parent))
            return container;
    }
    return nullptr;
}

} // namespace

// As a child of the form this object is deleted with it, and single-shot timers bound to it then
// no longer fire.
FormGeometry::FormGeometry(FglForm *form)
    : QObject(form)
    , m_form(form)
{
}

bool FormGeometry::isTopLevelForm() const
{
    return !m_form->isInContainer() && !m_form->isTabHosted();
}

// Takes the first source that answers: the override, the form's screen, its window handle's
// screen, the screen under the pointer, the primary screen. With no screen at all the result is an
// invalid rectangle, which callers must test before they do sums with it.
QRect FormGeometry::availableArea() const
{
    if (m_availableOverride.isValid())
        return m_availableOverride;
    if (const QScreen *screen = m_form->screen())
        return screen->availableGeometry();
    if (const QWindow *handle = m_form->windowHandle(); handle && handle->screen())
        return screenArea(handle->screen());
    if (const QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return screenArea(underPointer);
    return screenArea(QGuiApplication::primaryScreen());
}

// What the window frame adds around the client area: a frame of 816x639 around a form of 800x600
// gives 16x39. It is zero while the window has no frame yet.
QSize FormGeometry::chrome() const
{
    const QRect frame = m_form->frameGeometry();
    return QSize(std::max(0, frame.width() - m_form->width()),
                 std::max(0, frame.height() - m_form->height()));
}

// --- First size and place ------------------------------------------------------------------------------

void FormGeometry::restoreWindowSize()
{
    QWidget *content = m_form->formElements();
    // Done once per form and before any measuring, so the sizes taken below see the tables with
    // their settings. Without content the flag stays false and a later call can still do it.
    if (!m_tableSettingsRestored && content) {
        NYX::FormFieldVisibility::restoreTableSettings(content->findChildren<TableView *>());
        m_tableSettingsRestored = true;
    }

    const QRect available = availableArea();
    const QSize chromeSize = chrome();
    const QString key = m_form->settingsKey();
    const QHash<QString, QString> group = NYX::readSettingsGroup(key);
    const QString savedWidth = group.value(kWidthKey);
    const QString savedHeight = group.value(kHeightKey);
    const QString savedMaximized = group.value(kMaximizedKey);
    log(QStringLiteral("FORM restore key=%1 mdi=%2 savedSize=%3x%4 savedMaximized=%5")
            .arg(key)
            .arg(m_form->isInContainer() ? 1 : 0)
            .arg(savedWidth, savedHeight, savedMaximized));

    // Both keys must be present and both numbers positive. Text that is no number becomes 0, so
    // 800 with an empty height is 800x0, counts as empty and leads to measuring instead.
    const bool sizeSaved = group.contains(kWidthKey) && group.contains(kHeightKey);
    const QSize saved(savedWidth.toInt(), savedHeight.toInt());
    const bool useSaved = sizeSaved && !saved.isEmpty();

    // A top-level form with a visible colour strip gets 57 + 3 = 60, a hosted one 2 + 3 = 5.
    int topChrome = isTopLevelForm() ? topLevelTopChrome : hostedTopChrome;
    if (QWidget *strip = m_form->colorStrip(); strip && !strip->isHidden())
        topChrome += colorStripChrome;
    ActionMenu *panel = m_form->actionPanel();
    const int actionPanelWidth = panel && !panel->isHidden() ? panel->sizeHint().width() : 0;

    if (!useSaved) {
        if (!content)
            return;
        if (!isTopLevelForm()) {
            // The container or hosting window shows the form.
            restoreFromContent(topChrome);
            // Leaving here also skips the saved position, the maximised state, the neighbour
            // placement and the tracking timer below.
            return;
        }
        restoreOptimalSize(topChrome, actionPanelWidth);
    } else {
        // An invalid content size marks the size as the user's: refit() then does nothing, and
        // writeSettingsLocal() writes the size of a form in a container again.
        m_contentSize = QSize();
        if (!content) {
            m_form->resize(saved);
            return;
        }
        content->adjustSize();
        QSize size = saved;
        // The frame has to fit as well, so its share is taken off first. With an area of 1920x1040
        // and a chrome of 16x39, a saved 2000x900 becomes 1904x900.
        if (available.isValid())
            size = size.boundedTo(
                QSize(available.width() - chromeSize.width(), available.height() - chromeSize.height()));
        m_form->resize(size);
        log(QStringLiteral("FORM restore apply-size key=%1 size=%2x%3 source=saved")
                .arg(key)
                .arg(size.width())
                .arg(size.height()));
    }

    readSettingsLocal();

    if (savedMaximized == QLatin1String("1")) {
        if (isTopLevelForm()) {
            // Set before the deferred step runs, so a save in between still records the form as
            // maximised; its rectangle is invalid until then, which keeps writeSettingsLocal()
            // from clearing the flag.
            m_visuallyMaximized = true;
            QTimer::singleShot(0, this, &FormGeometry::applyVisualMaximize);
        } else if (m_form->isInContainer()) {
            QPointer<FglForm> form(m_form);
            // The parent is looked up when the timer fires, so a sub-window that takes the form in
            // after this call is still found.
            QTimer::singleShot(0, this, [form, key] {
                if (!form)
                    return;
                if (auto *subWindow = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
                    subWindow->showMaximized();
                log(QStringLiteral("FORM restore maximize key=%1 mdi=1 -> subwindow showMaximized()")
                        .arg(key));
            });
        }
    }

    // The main form looks for a module container to stand beside; the others look for the main
    // form. Both methods give way to a saved position.
    if (!m_form->mainWindowMark)
        placeBesideReference();
    else if (!m_form->isInContainer())
        placeBesideModuleContainer();

    // Until this has fired once, moves and resizes neither snap the form nor start a save, so the
    // early steps of restoring are not taken for the user's.
    QTimer::singleShot(trackingDelayMs, this, &FormGeometry::armTracking);
    m_form->show();
}

// Sizes a hosted form that has no usable saved size. The width comes from the content's hint, the
// form's character grid and the visible tables, the height from the tallest measure of the
// content; Rules::contentModeSize() joins them with the menu, the chrome and the room on screen.
// The caller has made sure that there is content.
void FormGeometry::restoreFromContent(int topChrome)
{
    QWidget *content = m_form->formElements();
    const QString key = m_form->settingsKey();
    ActionMenu *panel = m_form->actionPanel();
    // Unlike the width handed to restoreOptimalSize(), this takes the panel's hint even when the
    // panel is hidden, and 120 when there is none.
    const int ringWidth = panel ? panel->sizeHint().width() : defaultRingWidth;

    const QObject *builder = m_form->formBuilder();
    const int formWidth = builder ? builder->property("formWidth").toInt() : 0;
    const int formHeight = builder ? builder->property("formHeight").toInt() : 0;
    const QFontMetrics metrics(m_form->font());
    // Columns times average character width times the field factor: 80 columns of 8 pixels at a
    // factor of 1.25 give 800. Without a builder it is 0 and the hint decides alone. The lower
    // bound of 1 keeps a font that reports no width from wiping out the grid.
    const int gridWidth =
        int(std::lround(NYX::fieldSizeFactor() * formWidth * std::max(1, metrics.averageCharWidth())));
    const int gridHeight = formHeight * metrics.height();

    // Pending layout changes are settled first; otherwise the hints and adjustSize() could still
    // answer for the previous arrangement.
    content->updateGeometry();
    if (QLayout *layout = content->layout())
        layout->activate();
    content->adjustSize();
    const QSize hint = content->sizeHint();
    const QSize minHint = content->minimumSizeHint();
    // Qt reports -1 for a hint that does not exist, hence the 0 in the list.
    const int contentHeight = std::max({content->height(), hint.height(), minHint.height(), 0});

    // A hint above 400 is taken as it is; a smaller one can be widened by the grid. With a grid of
    // 640, a hint of 350 gives 640, but a hint of 450 stays 450.
    int width = hint.width() > wideContentHint ? hint.width() : std::max(hint.width(), gridWidth);
    const QList<TableView *> tables = content->findChildren<TableView *>();
    for (TableView *table : tables) {
        if (table->isHidden())
            continue;
        const QSize wants = table->sizeHint();
        const QPoint at = table->mapTo(content, QPoint(0, 0));
        // Widens the form for a table that would run past the right edge and keeps what lies
        // beside it. At width 500, a table at x 20 that has 460 and wants 600 ends at 620, but 500
        // + 140 = 640 is larger and wins. The width can only grow here.
        if (wants.width() > 0 && at.x() + wants.width() > width)
            width = std::max(width + std::max(wants.width() - table->width(), 0), at.x() + wants.width());
        log(QStringLiteral("FORM restore grid key=%1 at=%2,%3 has=%4x%5 wants=%6x%7 -> width=%8")
                .arg(key)
                .arg(at.x())
                .arg(at.y())
                .arg(table->width())
                .arg(table->height())
                .arg(wants.width())
                .arg(wants.height())
                .arg(width));
    }

    const int ringHeight = Rules::ringMenuHeight(visibleOptionCount(m_form->currentRingMenu()));
    const int statusHeight = m_form->statusBar() ? m_form->statusBar()->sizeHint().height() : 0;
    // Without a status bar and colour strip the sum is 0 + 2 and is raised to 20; a status bar of
    // 22 gives 24.
    const int chromeHeight = std::max(statusHeight + topChrome, minimumChromeHeight);
    const QRect available = availableArea();
    const QSize chromeSize = chrome();
    // The room is left invalid when no screen area is known, rather than worked out from an empty
    // rectangle.
    const QSize room = available.isValid() ? QSize(available.width() - chromeSize.width(),
                                                   available.height() - chromeSize.height())
                                           : QSize();
    const QSize size =
        Rules::contentModeSize(ringWidth, width, contentHeight, ringHeight, chromeHeight, room);

    // Two marks for later: this flag makes the next change of context leave the size alone, and
    // m_contentSize lets refit() grow the form and keeps the measured size out of the settings of
    // a form in a container.
    m_sizeFromContent = true;
    m_contentSize = size;
    m_form->resize(size);
    log(QStringLiteral("FORM restore apply-size key=%1 size=%2x%3 source=content")
            .arg(key)
            .arg(size.width())
            .arg(size.height()));
    log(QStringLiteral("FORM restore fit key=%1 widget=%2x%3 hint=%4x%5 minHint=%6x%7 content=%8x%9 "
                       "grid=%10x%11 ring=%12 chrome=%13")
            .arg(key)
            .arg(content->width())
            .arg(content->height())
            .arg(hint.width())
            .arg(hint.height())
            .arg(minHint.width())
            .arg(minHint.height())
            .arg(width)
            .arg(contentHeight)
            .arg(gridWidth)
            .arg(gridHeight)
            .arg(ringHeight)
            .arg(chromeHeight));
}

// Sizes a top-level form that has no usable saved size. The action panel stands beside the
// content, so widths add up while the taller of the two sets the height. The caller has checked
// that there is content.
void FormGeometry::restoreOptimalSize(int topChrome, int actionPanelWidth)
{
    QWidget *content = m_form->formElements();
    content->updateGeometry();
    if (QLayout *layout = content->layout()) {
        layout->activate();
        layout->update();
    }
    content->adjustSize();
    int panelWidth = actionPanelWidth;
    int panelHeight = 0;
    if (ActionMenu *panel = m_form->actionPanel(); panel && !panel->isHidden()) {
        panel->updateGeometry();
        panel->adjustSize();
        panelHeight = panel->height();
        // The hinted width from the caller is kept; the adjusted width steps in only when that
        // hint was 0.
        if (panelWidth == 0)
            panelWidth = panel->width();
    }
    int contentWidth = content->width();
    int contentHeight = content->height();
    // One small side is enough to bring in both fallbacks, each as a lower bound: 150x300 becomes
    // 600x400, and 800x90 becomes 800x400.
    if (contentWidth < smallContentWidth || contentHeight < smallContentHeight) {
        contentWidth = std::max(contentWidth, fallbackContentWidth);
        contentHeight = std::max(contentHeight, fallbackContentHeight);
    }
    int pageWidth = 0;
    int pageHeight = 0;
    // Pages that are not in front are measured too, also in nested folders, so that the form has
    // room for the largest page and not just the current one.
    const QList<QTabWidget *> folders = content->findChildren<QTabWidget *>();
    for (QTabWidget *folder : folders) {
        for (int index = 0; index < folder->count(); ++index) {
            QWidget *page = folder->widget(index);
            page->adjustSize();
            pageWidth = std::max(pageWidth, page->width());
            pageHeight = std::max(pageHeight, page->height());
        }
    }
    const QRect available = availableArea();
    const QSize chromeSize = chrome();
    // With a panel of 120x300, content of 600x400, a largest page of 700x350 and a top chrome of
    // 57, the form becomes 120 + 700 = 820 wide and 57 + 400 = 457 high, before the limit of the
    // screen.
    int width = panelWidth + (pageWidth > contentWidth ? pageWidth : contentWidth);
    const int tallest = std::max(contentHeight, panelHeight);
    int height = topChrome + (pageHeight > tallest ? pageHeight : tallest);
    if (available.isValid()) {
        width = std::min(width, available.width() - chromeSize.width());
        height = std::min(height, available.height() - chromeSize.height());
    }
    m_form->resize(width, height);
    qDebug() << "restoreWindowSize: formWidget size:" << contentWidth << "x" << contentHeight
             << "actionMenu w:" << panelWidth << "h:" << panelHeight << "hasTable:" << m_form->hasTable;
    qDebug() << "restoreWindowSize: optimal size:" << width << "x" << height;
}

// Places a form without a saved position by the main form of the same controller. Nothing happens
// when that form is missing or not visible.
void FormGeometry::placeBesideReference()
{
    FormController *handler = m_form->screenHandler();
    if (!handler)
        return;
    FglForm *reference = nullptr;
    // The loop does not stop at a match, so the last marked form in the list is the reference.
    for (FglForm *form : handler->forms()) {
        if (form && form != m_form && form->mainWindowMark)
            reference = form;
    }
    if (!reference || !reference->isVisible() ||
        NYX::readSettingsGroup(m_form->settingsKey()).contains(kPosXKey))
        return;
    const QRect available = availableArea();
    const QRect refClient = reference->geometry();
    const QRect refFrame = reference->frameGeometry();
    const int width = m_form->width();
    // Lines the form up with the reference's right side if the reference is wide enough or its
    // client area ends far enough to the right, else starts at 0. A reference frame at 100 with
    // width 1000 puts a form of 800 at 300.
    const int x = (refFrame.width() >= width || refClient.right() + 1 >= width)
                      ? refFrame.x() + refFrame.width() - width
                      : 0;
    const int formTitle = m_form->geometry().top() - m_form->frameGeometry().top();
    const int chromeHeight = chrome().height();
    const int refTitle = refClient.top() - refFrame.top();
    const int refBottomFrame = refFrame.bottom() - refClient.bottom();
    // If the form and its frame fit between the top of the reference's client area and the height
    // of the screen, the client areas start level. move() places the frame, so the form's own
    // title height is taken off: a client top of 130 and a title of 31 give y = 99.
    if (available.height() - refClient.top() >= m_form->height() + chromeHeight) {
        m_form->move(x, refClient.top() - formTitle);
    } else if (m_form->height() + 2 * refTitle + refBottomFrame < available.height()) {
        m_form->move(x, refClient.top());
    } else {
        m_form->move(x, 0);
    }
}

void FormGeometry::placeBesideModuleContainer()
{
    // A saved position of 0,0 counts as none here, so such a form is still placed by its
    // neighbour.
    const QHash<QString, QString> group = NYX::readSettingsGroup(m_form->settingsKey());
    const bool placed =
        group.contains(kPosXKey) && group.contains(kPosYKey) &&
        !(group.value(kPosXKey) == QLatin1String("0") && group.value(kPosYKey) == QLatin1String("0"));
    if (placed || !mdiModeEnabled())
        return;
    QPointer<FglForm> form(m_form);
    // Sizes are read when the timer fires, not now, so whatever the form and the container have
    // become by then is used.
    QTimer::singleShot(neighbourDelayMs, this, [form] {
        if (!form)
            return;
        for (FormContainer *container : containerList()) {
            if (!container->holdsModuleForms() || !container->containerWidget()->isVisible())
                continue;
            const QRect frame = container->containerWidget()->frameGeometry();
            // The form goes to the left of the first visible module container, or to its right if
            // that would start below 0. For a form of 400 and a container of 900, a container at
            // 500 gives 90; one at 300 gives -110 and therefore 300 + 900 + 10 = 1210.
            int x = frame.x() - form->width() - neighbourGap;
            if (x < 0)
                x = frame.x() + frame.width() + neighbourGap;
            form->move(x, frame.y());
            return;
        }
    });
}

// --- Saved geometry ------------------------------------------------------------------------------------

void FormGeometry::readSettingsLocal()
{
    NYX::traceFunction(QStringLiteral("FglForm"), QStringLiteral("readSettingsLocal"), m_form->formName());
    if (m_form->isTabHosted())
        return;
    const QHash<QString, QString> group = NYX::readSettingsGroup(m_form->settingsKey());
    // The saved x decides for everything: without it the saved size is not applied here either. A
    // missing y reads as 0.
    if (!group.contains(kPosXKey))
        return;
    const QPoint saved(group.value(kPosXKey).toInt(), group.value(kPosYKey).toInt());
    const QString savedWidth = group.value(kWidthKey);
    const QString savedHeight = group.value(kHeightKey);
    bool apply = false;
    if (m_form->isInContainer()) {
        // Inside a container no screen limits the size, hence the empty rectangle. The flag tells
        // whether the saved values were usable.
        const QSize size = Rules::savedSizeWithin(savedWidth, savedHeight, m_form->size(), QRect(), &apply);
        if (apply)
            m_form->resize(size);
        QPointer<FglForm> form(m_form);
        QTimer::singleShot(0, this, [form, saved] {
            // Once the form is its sub-window's widget, the container has placed the sub-window.
            if (form && !qobject_cast<QMdiSubWindow *>(form->parentWidget()))
                form->move(saved);
        });
        return;
    }
    const QSize size =
        Rules::savedSizeWithin(savedWidth, savedHeight, m_form->size(), availableArea(), &apply);
    if (apply)
        m_form->resize(size);
    // Kept in a member because restoreClamp() may put itself off several times and its timer
    // passes no arguments.
    m_clampPosition = saved;
    QTimer::singleShot(0, this, &FormGeometry::restoreClamp);
    // A second look after a delay, which works with the frame the window really has by then
    // instead of computed margins.
    QTimer::singleShot(safetyShiftDelayMs, this, &FormGeometry::applySafetyShift);
    m_form->update();
}

void FormGeometry::restoreClamp()
{
    // Before the window is exposed the margins may still be missing, and the clamp would leave no
    // room for the title bar.
    if (waitsForFrame(&FormGeometry::restoreClamp))
        return;
    const QPoint saved = m_clampPosition;
    const QRect available = availableArea();
    // With no screen to clamp against, the saved position is used unchanged.
    if (!available.isValid()) {
        m_form->move(saved);
        return;
    }
    const QMargins margins = NYX::windowFrameMargins(m_form);
    const QPoint applied = Rules::restoreClamp(saved, m_form->size(), margins, available);
    m_form->move(applied);
    log(QStringLiteral("FORM restore-clamp key=%1 saved=%2,%3 -> applied=%4,%5 frame=%6x%7 screen=%8x%9 "
                       "frameMargins=l%10t%11r%12b%13")
            .arg(m_form->settingsKey())
            .arg(saved.x())
            .arg(saved.y())
            .arg(applied.x())
            .arg(applied.y())
            .arg(m_form->width() + margins.left() + margins.right())
            .arg(m_form->height() + margins.top() + margins.bottom())
            .arg(available.width())
            .arg(available.height())
            .arg(margins.left())
            .arg(margins.top())
            .arg(margins.right())
            .arg(margins.bottom()));
}

void FormGeometry::applySafetyShift()
{
    const QRect available = availableArea();
    if (!available.isValid())
        return;
    const QRect frame = m_form->frameGeometry();
    const QPoint delta = Rules::safetyShift(frame, available);
    if (delta.isNull())
        return;
    // pos() and the shift both refer to the outer frame, so they can be added without regard to
    // the margins.
    m_form->move(m_form->pos() + delta);
    log(QStringLiteral("FORM safety-shift key=%1 frameBefore=%2,%3 %4x%5 avail=%6,%7 %8x%9 delta=%10,%11")
            .arg(m_form->settingsKey())
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(available.x())
            .arg(available.y())
            .arg(available.width())
            .arg(available.height())
            .arg(delta.x())
            .arg(delta.y()));
}

// Writes what the next opening needs, depending on where the form lives: the page size for a tab,
// the sub-window's rectangle in a container, the form's own otherwise. The save timer reaches it
// through the form's method of the same name.
void FormGeometry::writeSettingsLocal()
{
    const QString key = m_form->settingsKey();
    if (m_form->isPlaceholder) {
        std::fprintf(stderr, "  Skipping - b_dummy is true\n");
        log(QStringLiteral("FORM save skipped key=%1 reason=dummy").arg(key));
        return;
    }
    if (m_form->isTabHosted()) {
        TabHost *host = tabHostWindow(m_form);
        if (!host)
            return;
        const QSize size = host->normalPageSize();
        if (!size.isValid()) {
            log(QStringLiteral("FORM save skipped key=%1 reason=no-normal-tab-size").arg(key));
            return;
        }
        NYX::WindowGeometryRecord record;
        // The origin is only a filler; skipPosition marks it as not to be saved, since a page has
        // no place of its own on the screen.
        record.rect = QRect(QPoint(0, 0), size);
        record.valid = true;
        record.skipPosition = true;
        NYX::writeWindowGeometry(key, record);
        log(QStringLiteral("FORM save key=%1 tab=1 size=%2x%3")
                .arg(key)
                .arg(size.width())
                .arg(size.height()));
        return;
    }

    // m_normalPosition is the last position noted while the form was not maximised; pos() of a
    // maximised window would lose it.
    QRect rect(m_normalPosition, m_form->size());
    bool maximizedInContainer = false;
    if (m_form->isInContainer()) {
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(m_form->parentWidget())) {
            // Inside a container it is the sub-window that the user moves and sizes, so its
            // rectangle replaces the form's.
            rect = subWindow->geometry();
            if (FormContainer *container = containerOf(subWindow))
                maximizedInContainer = container->isVisuallyMaximized(subWindow);
        } else {
            std::fprintf(stderr, "  WARNING: MDI mode but no subWindow parent!\n");
            log(QStringLiteral("FORM save warning key=%1 reason=no-subwindow-parent").arg(key));
        }
    } else if (m_visuallyMaximized && m_visualMaximizeRect.isValid() &&
               !Rules::keepsVisualMaximize(m_visualMaximizeRect, m_form->geometry())) {
        // The window has left the rectangle it was given on maximising, so it is saved as a normal
        // one. While that rectangle is still invalid the maximising is pending and the flag
        // stands.
        m_visuallyMaximized = false;
        m_visualMaximizeRect = QRect();
    }

    const bool maximized =
        m_form->isMaximized() || maximizedInContainer || (!m_form->isInContainer() && m_visuallyMaximized);
    // A measured size that the user has not touched is left out of the save, and only position and
    // state are written. Once the user has resized the form, its size is saved as well.
    const bool programOwnsSize = m_form->isInContainer() && m_contentSize.isValid() && !m_userResized;
    NYX::WindowGeometryRecord record;
    record.rect = rect;
    record.maximized = maximized;
    record.valid = true;
    record.skipSize = programOwnsSize;
    NYX::writeWindowGeometry(key, record);
    log(QStringLiteral("FORM save key=%1 mdi=%2 maximized=%3 pos=%4,%5 size=%6x%7 sizeOwner=%8")
            .arg(key)
            .arg(m_form->isInContainer() ? 1 : 0)
            .arg(maximized ? 1 : 0)
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height())
            .arg(programOwnsSize ? QStringLiteral("program") : QStringLiteral("user")));
}

// --- Growth with the content ---------------------------------------------------------------------------

void FormGeometry::refit()
{
    // Grows a hosted form until its content fits, and never makes it smaller. Each pass measures,
    // enlarges the form by what is missing and queues another pass, because a new size can make
    // the layout ask for more. It ends when nothing is missing or the pass limit is reached.
    QWidget *content = m_form->formElements();
    if (isTopLevelForm() || !m_contentSize.isValid() || !content)
        return;
    if (m_refitPasses >= maxRefitPasses)
        return;
    ++m_refitPasses;
    QScrollArea *scrollArea = m_form->formScrollArea();
    QWidget *measured = scrollArea && scrollArea->widget() ? scrollArea->widget() : content;
    if (!measured->layout())
        return;
    // With a scroll area the inner widget is compared with the viewport, so content that would
    // have to scroll counts as missing room.
    const QSize have = scrollArea ? scrollArea->viewport()->size() : measured->size();

    QSize occupied = measured->size();
    const QList<QWidget *> descendants = measured->findChildren<QWidget *>();
    for (const QWidget *child : descendants) {
        // Separate windows have no place in the content. isVisibleTo() asks whether a child would
        // show along with the measured widget, so a form not yet on screen is measured properly
        // and hidden pages are left out.
        if (child->isWindow() || !child->isVisibleTo(measured))
            continue;
        const QPoint at = child->mapTo(measured, QPoint(0, 0));
        // A child at 300,40 with a size of 200x25 needs at least 500x65.
        occupied = occupied.expandedTo(QSize(at.x() + child->width(), at.y() + child->height()));
    }
    const QSize hint = measured->sizeHint();
    const QSize minHint = measured->minimumSizeHint();
    const QSize need(std::max({occupied.width(), hint.width(), 0}),
                     std::max({occupied.height(), hint.height(), 0}));
    QSize delta(0, 0);
    // Each direction counts by itself: having 600x400 and needing 650x380 gives 50x0, so a form of
    // 700x500 aims for 750x500.
    if (have.isValid() && need.isValid())
        delta = QSize(std::max(need.width() - have.width(), 0), std::max(need.height() - have.height(), 0));
    const QSize target = m_form->size() + delta;
    log(QStringLiteral("FORM refit key=%1 pass=%2 have=%3x%4 need=%5x%6 occupied=%7x%8 widget=%9x%10 "
                       "hint=%11x%12 minHint=%13x%14 form=%15x%16 -> %17x%18")
            .arg(m_form->settingsKey())
            .arg(m_refitPasses)
            .arg(have.width())
            .arg(have.height())
            .arg(need.width())
            .arg(need.height())
            .arg(occupied.width())
            .arg(occupied.height())
            .arg(measured->width())
            .arg(measured->height())
            .arg(hint.width())
            .arg(hint.height())
            .arg(minHint.width())
            .arg(minHint.height())
            .arg(m_form->width())
            .arg(m_form->height())
            .arg(target.width())
            .arg(target.height()));
    if (delta.isNull())
        return;
    QPointer<FglForm> form(m_form);
    // Queued before the growth below but run from the event loop, so the next pass measures the
    // new size. A form on its way out is left alone.
    QTimer::singleShot(0, this, [this, form] {
        if (form && !form->isDestroying)
            refit();
    });
    if (m_form->isInContainer()) {
        // The container has to size the sub-window around the form, so it gets the target size; a
        // tab host is told only the difference, as its own size includes more than this page.
        if (FormContainer *container = containerOf(m_form))
            container->refitSubWindow(m_form, target);
    } else if (TabHost *host = tabHostOf(m_form)) {
        host->growForContent(delta);
    } else {
        const QRect available = availableArea();
        m_form->resize(available.isValid() ? target.boundedTo(available.size()) : target);
    }
}

// --- Maximise, snapping, the save timer ----------------------------------------------------------------

void FormGeometry::applyVisualMaximize()
{
    // Shows the form maximised by stretching a normal window over the available area.
    // waitsForFrame() must come last in the test, because it queues a retry and may do so only
    // when the other conditions allow the step. The guard stops a nested call while the lines
    // below change the window.
    if (!isTopLevelForm() || m_maximizeGuard || waitsForFrame(&FormGeometry::applyVisualMaximize))
        return;
    QRect available = screenArea(m_form->screen());
    if (!available.isValid())
        available = screenArea(QGuiApplication::primaryScreen());
    // The override comes last and wins over both screens, and it also serves when no screen gave
    // an area.
    if (m_availableOverride.isValid())
        available = m_availableOverride;
    if (!available.isValid())
        return;
    m_maximizeGuard = true;
    log(NYX::geometryTraceLine("form/applyVisualMaximize entry", m_form));
    // The native maximised state is left first, since the rectangle below is meant for a normal
    // window.
    if (m_form->isMaximized())
        NYX::showNormalKeepingGeometry(m_form);
    log(NYX::geometryTraceLine("form/applyVisualMaximize measure", m_form));
    const QRect wanted = NYX::visualMaximizeRect(available, NYX::windowFrameMargins(m_form));
    m_form->setGeometry(wanted);
    log(NYX::geometryTraceLine("form/applyVisualMaximize applied", m_form) +
        NYX::visualMaximizeText(available, wanted));
    m_visuallyMaximized = true;
    // Kept so that writeSettingsLocal() can tell whether the window still fills this rectangle.
    m_visualMaximizeRect = wanted;
    m_form->raise();
    m_form->activateWindow();
    m_maximizeGuard = false;
}

void FormGeometry::contextChanged(const QString &oldKey, const QString &newKey, const QString &contextId)
{
    log(QStringLiteral("FORM context form=%1 oldKey=%2 newKey=%3 context=%4")
            .arg(m_form->formName(), oldKey, newKey, contextId));
    if (oldKey == newKey || contextId.isEmpty())
        return;
    // The measured size is spared once: the flag is cleared here, so the next change of context
    // may apply a saved size.
    if (m_sizeFromContent) {
        std::fprintf(stderr, "  Size was calculated from content, skipping container override\n");
        log(QStringLiteral("FORM context skip-override key=%1 reason=size-from-content").arg(newKey));
        m_sizeFromContent = false;
        return;
    }
    const QString width = NYX::readSettingsFromIni(newKey, kWidthKey);
    const QString height = NYX::readSettingsFromIni(newKey, kHeightKey);
    // One value alone is not used; both must be there under the new key.
    if (width.isEmpty() || height.isEmpty())
        return;
    m_form->resize(width.toInt(), height.toInt());
    std::fprintf(stderr, "  Applied size: %dx%d\n", width.toInt(), height.toInt());
    log(QStringLiteral("FORM context apply-size key=%1 size=%2x%3").arg(newKey, width, height));
}

// Puts snapping off for a while, so that a form which has just left its container is not pulled
// straight back to its edge.
void FormGeometry::leaveGroup()
{
    if (!m_form->isInContainer())
        m_snapArmTime = QDateTime::currentMSecsSinceEpoch() + snapArmDelayMs;
}

void FormGeometry::armTracking()
{
    m_trackingArmed = true;
    // A hosted form keeps the arm time it had; snap() reads 0 as not ready, and leaveGroup() sets
    // the time when the form comes free.
    if (isTopLevelForm())
        m_snapArmTime = QDateTime::currentMSecsSinceEpoch() + snapArmDelayMs;
}

bool FormGeometry::isSaveTimerActive() const
{
    return m_saveTimer && m_saveTimer->isActive();
}

void FormGeometry::stopSaveTimer()
{
    if (m_saveTimer)
        m_saveTimer->stop();
}

void FormGeometry::startSaveTimer()
{
    if (m_form->isTabHosted() || !m_trackingArmed)
        return;
    if (!m_saveTimer) {
        // Made and connected once, so one timeout writes once. The geometry is read when the timer
        // runs out: with moves at 0 and 600 ms, the save at 1000 ms holds the position of that
        // moment.
        m_saveTimer = new QTimer(this);
        m_saveTimer->setSingleShot(true);
        // A coarse timer may run out a little early; the save is due a full second after the move.
        m_saveTimer->setTimerType(Qt::PreciseTimer);
        connect(m_saveTimer, &QTimer::timeout, m_form, &FglForm::writeSettingsLocal);
    }
    // Later events within the second join the save that is already due.
    if (!m_saveTimer->isActive())
        m_saveTimer->start(saveDelayMs);
}

void FormGeometry::snap()
{
    if (!isTopLevelForm() || !m_trackingArmed || m_snapping || m_snapArmTime == 0 ||
        QDateTime::currentMSecsSinceEpoch() < m_snapArmTime)
        return;
    QList<QRect> frames;
    for (FormContainer *container : containerList()) {
        if (container && container->containerWidget()->isVisible())
            frames.append(container->containerWidget()->frameGeometry());
    }
    const std::optional<QPoint> target = Rules::snapPosition(QRect(m_form->pos(), m_form->size()), frames);
    if (!target || *target == m_form->pos())
        return;
    // move() can lead back through formMoved() to this method; the flag makes that nested call
    // return at once.
    m_snapping = true;
    m_form->move(*target);
    m_snapping = false;
}

// True means that the step has been queued again and the caller must return. False means go on:
// the window is exposed, is not visible, has no handle, or the waits are used up. The count is
// then reset for the next wait.
bool FormGeometry::waitsForFrame(void (FormGeometry::*step)())
{
    const QWindow *handle = m_form->windowHandle();
    if (!m_form->isVisible() || !handle || handle->isExposed() || m_frameWaits >= maxFrameWaits) {
        m_frameWaits = 0;
        return false;
    }
    ++m_frameWaits;
    QTimer::singleShot(frameWaitStepMs, this, step);
    return true;
}

void FormGeometry::formMoved()
{
    // Noted ahead of the checks below, so moves made by the program also keep the normal position
    // current.
    if (!m_form->isMaximized())
        m_normalPosition = m_form->pos();
    // Only an enabled form in the active window can be dragged by the user, so other moves neither
    // snap nor start a save from here.
    if (m_form->isTabHosted() || !m_form->isEnabled() || !m_form->isActiveWindow())
        return;
    snap();
    startSaveTimer();
}

void FormGeometry::formResized()
{
    // Dragging the left or top edge changes the position as well as the size.
    if (!m_form->isMaximized())
        m_normalPosition = m_form->pos();
    startSaveTimer();
}

void FormGeometry::formStateChanged()
{
    if (m_form->isInContainer())
        return;
    const QString key = m_form->settingsKey();
    if (m_form->isMaximized() && m_form->isVisible()) {
        // Set at once, so a save that comes before the deferred step already records the state.
        m_visuallyMaximized = true;
        NYX::WindowGeometryRecord record;
        record.maximized = true;
        record.valid = true;
        NYX::writeWindowGeometry(key, record);
        log(QStringLiteral("FORM state key=%1 event=maximized mdi=0").arg(key));
        // Deferred until the state change has been handled; the step then swaps the native
        // maximised state for a normal window of that size.
        QTimer::singleShot(0, this, &FormGeometry::applyVisualMaximize);
    } else if (m_form->isMinimized()) {
        log(QStringLiteral("FORM state key=%1 event=minimized mdi=0").arg(key));
    }
}
