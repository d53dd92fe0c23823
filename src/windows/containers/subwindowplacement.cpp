/*
 * Sizes and positions a container's sub-windows and gives back a fitted size that was lost. When
 * the container's viewport is ready, placeNew and refit act at once; otherwise they queue a
 * PendingFit, which applyPendingFits works off later. applyPendingFits and refit leave the reached
 * size in m_fitRecords, and onSubWindowResized compares later resizes with it. Sliding windows are
 * tracked in m_animations, so positions are compared by where a window will come to rest.
 * Placement has to be finished before slideIn, which takes the current position as its end point.
 */
#include "windows/containers/subwindowplacement.h"

#include "core/log/diagnosticlog.h"
#include "core/log/functiontrace.h"
#include "core/settings/settingsini.h"
#include "forms/fglform.h"
#include "windows/containers/modulecontainer.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTimer>

namespace {

// Trace lines are filed under ModuleContainer, not under this class.
void trace(const char *method, const QString &arguments)
{
    NYX::traceFunction(QStringLiteral("ModuleContainer"), QString::fromLatin1(method), arguments);
}

} // namespace

// Only a reference is kept, so the container must stay alive as long as this object is used.
SubWindowPlacement::SubWindowPlacement(ModuleContainer &container)
    : m_container(container)
{
}

// Both tables are keyed by the raw pointer, so a stale entry could be taken for a later window
// created at the same address. Pending fits need no removal: their QPointer turns null by itself.
void SubWindowPlacement::forget(QMdiSubWindow *subWindow)
{
    m_fitRecords.remove(subWindow);
    m_animations.remove(subWindow);
}

// The frame counts on both sides in width, but only at the bottom in height, where the title bar
// takes the top. A frame of 4 and a title bar of 24 give 8x28. A null window gives 0x0.
QSize SubWindowPlacement::subWindowChrome(const QMdiSubWindow *subWindow)
{
    if (!subWindow)
        return QSize(0, 0);
    const QStyle *style = subWindow->style();
    const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, subWindow);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subWindow);
    return QSize(2 * frame, frame + title);
}

// Takes the larger of content and fit plus chrome, then cuts to the viewport. Content 400x300,
// minHeight 350, fit 600x320 and chrome 8x28 give 608x350; a viewport of 500x900 makes that
// 500x350. The viewport cut comes last, so it wins even over minHeight. A viewport of 100 or less
// in either direction, or an invalid one, sets no limit.
QSize SubWindowPlacement::computeSubWindowSize(const QMdiSubWindow *subWindow, const QSize &content,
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

// The inner qMax keeps the upper bound from going negative when the window is larger than the
// viewport. With a viewport width of 800, a window 300 wide at x 700 moves to 500, and one 900
// wide goes to 0.
QPoint SubWindowPlacement::clampToViewport(const QPoint &position, const QSize &size, const QSize &viewport)
{
    const int x = qMax(0, qMin(position.x(), qMax(0, viewport.width() - size.width())));
    const int y = qMax(0, qMin(position.y(), qMax(0, viewport.height() - size.height())));
    return QPoint(x, y);
}

// An invalid QSize means there is nothing to restore. Only the side that shrank is brought back:
// fitted 600x400 and current 500x450 give 600x450, so growth in the other direction is kept.
QSize SubWindowPlacement::fitRestoreTarget(const QSize &fitted, const QSize &current, bool mouseDown,
                                        bool maximized)
{
    if (!fitted.isValid() || !current.isValid() || mouseDown || maximized)
        return QSize();
    if (current.width() >= fitted.width() && current.height() >= fitted.height())
        return QSize();
    return QSize(qMax(fitted.width(), current.width()), qMax(fitted.height(), current.height()));
}

// The QPointer is null once a finished slide has been deleted. The state check covers the time
// before that, as DeleteWhenStopped deletes the animation only later, from the event loop.
QPropertyAnimation *SubWindowPlacement::runningMoveAnimation(QMdiSubWindow *subWindow) const
{
    QPropertyAnimation *animation = m_animations.value(subWindow).data();
    return animation && animation->state() == QAbstractAnimation::Running ? animation : nullptr;
}

// The window stays wherever the slide had brought it, so a caller that stops one has to set the
// position itself.
void SubWindowPlacement::stopSubWindowAnimation(QMdiSubWindow *subWindow)
{
    if (QPropertyAnimation *animation = m_animations.value(subWindow).data())
        animation->stop();
    m_animations.remove(subWindow);
}

// During a slide pos() is only a point on the way, often outside the area, and would hide that two
// windows are about to land on the same spot.
QPoint SubWindowPlacement::restingPosition(QMdiSubWindow *subWindow) const
{
    if (QPropertyAnimation *animation = runningMoveAnimation(subWindow)) {
        const QVariant end = animation->endValue();
        if (end.canConvert<QPoint>())
            return end.toPoint();
    }
    return subWindow->pos();
}

// Only an exactly equal resting position counts as taken; overlapping windows are fine. The search
// ends after cascadeTries steps, and the last candidate is then used even if it is taken too.
void SubWindowPlacement::placeFromSettings(QMdiSubWindow *subWindow, const QPoint &saved)
{
    subWindow->move(saved);
    if (m_container.m_windows.size() <= 1)
        return;
    QPoint candidate = saved;
    const QSize area = m_container.m_mdiArea->size();
    for (int attempt = 0; attempt < ModuleContainer::cascadeTries; ++attempt) {
        bool taken = false;
        for (QMdiSubWindow *other : std::as_const(m_container.m_windows)) {
            if (other && other != subWindow && restingPosition(other) == candidate)
                taken = true;
        }
        if (!taken)
            break;
        candidate += QPoint(ModuleContainer::cascadeStep, ModuleContainer::cascadeStep);
        // A step that would push the window over the right or bottom edge starts again near the
        // opposite edge, separately for x and y.
        if (candidate.x() + subWindow->width() > area.width())
            candidate.setX(ModuleContainer::cascadeStep);
        if (candidate.y() + subWindow->height() > area.height())
            candidate.setY(ModuleContainer::cascadeStep);
    }
    if (candidate != subWindow->pos())
        subWindow->move(candidate);
}

// Later steps override earlier ones: computed size, saved size, then fixed column width. The size
// must be settled before centring and keepInside, since both calculate with the window's actual
// width and height.
void SubWindowPlacement::placeNew(QMdiSubWindow *subWindow, QWidget *widget, FglForm *form, const QString &title,
                                  int pid, int parentPid, bool isRelated)
{
    // Initial size.
    const int minHeight = subWindow->minimumHeight();
    const QSize content(widget->width(), qMax(widget->height(), minHeight));
    const QSize fit = form ? form->contentSize() : QSize();
    QSize viewport;
    const bool ready = m_container.viewportReady();
    if (ready) {
        if (fit.isValid()) {
            // The viewport size is read only after this call, so that a change the call makes to
            // it counts in the limit below.
            m_container.fitToContent(fit + subWindowChrome(subWindow), false);
            m_fittedOnce = true;
        }
        viewport = m_container.viewportSize();
    } else {
        // Here viewport stays an invalid QSize, so the size computed below is not limited;
        // applyPendingFits does that later. An entry is queued even without a valid fit, because
        // the limit and a saved position may still have to be applied.
        m_pendingFits.append(PendingFit{subWindow, fit, minHeight, title, false, QPoint()});
        NYX::writeMdiLog(QStringLiteral("GEOM fit deferred title=%1 fit=%2x%3 reason=viewport-not-final")
                             .arg(title)
                             .arg(fit.width())
                             .arg(fit.height()));
    }
    QSize size = computeSubWindowSize(subWindow, content, fit, minHeight, viewport);
    // A widget without a useful size gets nine tenths of the area, but at least 800 wide: an area
    // of 1000x700 gives 900x630, one of 600x700 gives 800x630.
    if (size.width() <= 100 || size.height() <= 100) {
        const QSize area = m_container.m_mdiArea->size();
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
                const QSize area = m_container.m_mdiArea->size();
                if (saved.x() >= 0 && saved.x() < area.width() && saved.y() >= 0 &&
                    saved.y() < area.height()) {
                    placeFromSettings(subWindow, saved);
                    positionRestored = true;
                }
            } else if (saved.x() >= 0 && saved.y() >= 0) {
                // last() is the entry appended above for this same window, so nothing may be
                // queued in between. Only negative values are rejected here; the upper bounds are
                // checked once the area is final. Setting positionRestored already now keeps the
                // centring below from running.
                m_pendingFits.last().hasSavedPosition = true;
                m_pendingFits.last().savedPosition = saved;
                positionRestored = true;
            }
        }
    }

    // Size from the settings (other widgets only).
    const QString subKey = m_container.subWindowSettingsKey(subWindow);
    QHash<QString, QString> subGroup;
    if (!subKey.isEmpty()) {
        subGroup = NYX::readSettingsGroup(subKey);
        // A missing or unreadable value becomes 0 and so fails the check, which leaves the
        // computed size in place.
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
            // An unset property gives 0 and is skipped above. The limit applies only when ready,
            // since the width of the invalid viewport is -1 and would win the qMin.
            int width = fixedWidth + subWindowChrome(subWindow).width();
            if (ready)
                width = qMin(width, viewport.width());
            subWindow->resize(width, subWindow->height());
        }
    }

    // A related window opens centred on its reference window.
    if (!positionRestored && isRelated && m_container.m_windows.size() > 1) {
        QMdiSubWindow *reference = nullptr;
        // A utility window with a known parent looks for the lowest stack record of that program.
        // Any other related window uses the container's first window, unless that is the new
        // window itself.
        if (pid < 0 && parentPid > 0) {
            for (const ModuleContainer::SubWindowRecord &record : std::as_const(m_container.m_stack)) {
                if (record.window != subWindow && record.pid == parentPid) {
                    reference = record.window;
                    break;
                }
            }
        } else if (m_container.m_windows.first() && m_container.m_windows.first() != subWindow) {
            reference = m_container.m_windows.first();
        }
        if (reference) {
            // A reference at 100,50 of size 800x600 and a window of 400x300 give 300,200. A window
            // larger than its reference gets a negative offset, which the clamp then limits to the
            // area.
            const QRect ref = reference->geometry();
            const QPoint centred(ref.x() + (ref.width() - subWindow->width()) / 2,
                                 ref.y() + (ref.height() - subWindow->height()) / 2);
            const QPoint target = clampToViewport(centred, subWindow->size(), m_container.viewportSize());
            subWindow->move(target);
            trace("ModuleContainer::addWindow",
                  QStringLiteral("Related window: centered at %1,%2").arg(target.x()).arg(target.y()));
        }
    }

    if (ready && fit.isValid())
        keepInside(subWindow, viewport, title);

    m_container.m_adjustingGeometry = true;
    subWindow->showNormal();
    m_container.m_adjustingGeometry = false;
    // Connected after showNormal, so the state change of this first show does not reach the
    // container's handler.
    QObject::connect(subWindow, &QMdiSubWindow::windowStateChanged, &m_container,
                     &ModuleContainer::onSubWindowStateChanged);

    if (!subKey.isEmpty() && subGroup.value(QStringLiteral("windowIsMaximized")) == QLatin1String("1")) {
        if (ModuleContainer::SubWindowRecord *record = m_container.mutableRecordOf(subWindow))
            record->visuallyMaximized = true;
        // The normal geometry must be stored before setGeometry overwrites it. The fill is plain
        // geometry, not a window state, so isMaximized() stays false; this is why the fit code
        // also looks in m_fillRestore.
        m_container.m_fillRestore.insert(subWindow, subWindow->geometry());
        m_container.m_adjustingGeometry = true;
        subWindow->setGeometry(m_container.viewportRect());
        m_container.m_adjustingGeometry = false;
    }

}

// The window slides to where it stands now: setting 1 starts above the area, 2 at its lower edge,
// any other value except noAnimation at its right edge. For a window 300 high resting at 40,60,
// setting 1 starts at 40,-300.
void SubWindowPlacement::slideIn(QMdiSubWindow *subWindow)
{
    const int animation = ModuleContainer::animationSetting();
    if (animation != ModuleContainer::noAnimation) {
        auto *slide = new QPropertyAnimation(subWindow, "pos", subWindow);
        slide->setDuration(ModuleContainer::slideInMs);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        const QPoint end = subWindow->pos();
        slide->setEndValue(end);
        if (animation == 1)
            slide->setStartValue(QPoint(end.x(), -subWindow->height()));
        else if (animation == 2)
            slide->setStartValue(QPoint(end.x(), m_container.m_mdiArea->height()));
        else
            slide->setStartValue(QPoint(m_container.m_mdiArea->width(), end.y()));
        m_animations.insert(subWindow, slide);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void SubWindowPlacement::applyPendingFits()
{
    if (m_pendingFits.isEmpty() || !m_container.viewportReady())
        return;
    // The queue is emptied first, so a fit queued while these are being applied waits for the next
    // call instead of changing the list under the loop.
    const QList<PendingFit> fits = std::exchange(m_pendingFits, {});
    // The container is asked once for the largest need of all entries, taken per direction:
    // 408x330 and 300x500 give 408x500. Windows closed while waiting are passed over.
    QSize need;
    for (const PendingFit &entry : fits) {
        if (entry.window && entry.contentSize.isValid())
            need = need.isValid() ? need.expandedTo(entry.contentSize + subWindowChrome(entry.window))
                                  : entry.contentSize + subWindowChrome(entry.window);
    }
    if (need.isValid()) {
        m_container.fitToContent(need, !m_fittedOnce);
        m_fittedOnce = true;
    }
    const QSize viewport = m_container.viewportSize();
    const bool limit = viewport.width() > 100 && viewport.height() > 100;
    for (const PendingFit &entry : fits) {
        QMdiSubWindow *subWindow = entry.window.data();
        if (!subWindow)
            continue;
        // The window never shrinks to its content, only to the viewport. An entry without a valid
        // content size goes through here just for minHeight and that limit.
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
            // Recorded even when the size was already right, so that a later shrink is noticed. An
            // existing record keeps its restore count.
            FitRecord &record = m_fitRecords[subWindow];
            record.fittedSize = size;
        }
        // A position from the settings waited for the area's final size.
        if (entry.hasSavedPosition) {
            const QSize area = m_container.m_mdiArea->size();
            const QPoint saved = entry.savedPosition;
            if (saved.x() < area.width() && saved.y() < area.height()) {
                // A slide still running would overwrite the saved position with its next step.
                stopSubWindowAnimation(subWindow);
                placeFromSettings(subWindow, saved);
            }
        }
        keepInside(subWindow, viewport, entry.title);
    }
}

// Pulls the window into the viewport, then steps up and left while another window rests on exactly
// that spot; going down and right could push it out again. Each coordinate stops at 0, and at 0,0
// a shared position is accepted. The window must already have its final size.
void SubWindowPlacement::keepInside(QMdiSubWindow *subWindow, const QSize &viewport, const QString &title)
{
    if (!subWindow || viewport.width() <= 100 || viewport.height() <= 100)
        return;
    QList<QPoint> others;
    for (QMdiSubWindow *other : std::as_const(m_container.m_windows)) {
        if (other && other != subWindow)
            others.append(restingPosition(other));
    }
    const QPoint from = restingPosition(subWindow);
    int x = qMax(0, qMin(from.x(), qMax(0, viewport.width() - subWindow->width())));
    int y = qMax(0, qMin(from.y(), qMax(0, viewport.height() - subWindow->height())));
    for (int attempt = 0; attempt < ModuleContainer::cascadeTries; ++attempt) {
        if (!others.contains(QPoint(x, y)) || (x <= 0 && y <= 0))
            break;
        x = qMax(0, x - ModuleContainer::cascadeStep);
        y = qMax(0, y - ModuleContainer::cascadeStep);
    }
    const QPoint to(x, y);
    if (to == from)
        return;
    // Moving the window directly would be undone by the next animation step, so the slide gets a
    // new destination instead.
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

// Only windows with a fit record are watched, and resizes made through resizeForFit are ignored. A
// mouse button held down is taken as the user resizing: the record goes, and the size is left
// alone until a new fit is recorded.
void SubWindowPlacement::onSubWindowResized(QMdiSubWindow *subWindow, const QSize &oldSize, const QSize &newSize)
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
    const bool maximized = subWindow->isMaximized() || m_container.m_fillRestore.contains(subWindow);
    const QSize target = fitRestoreTarget(record.fittedSize, newSize, false, maximized);
    if (!target.isValid())
        return;
    // At most two restores per record, so that two sides wanting different sizes do not resize the
    // window forever. The count starts again only with a new record, not with a new fitted size.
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
    // Waits until the current resize has been dealt with. By then the window may be gone,
    // maximized or held by the user, so everything is checked again with current values.
    QTimer::singleShot(0, &m_container, [this, guard] {
        if (!guard || !m_fitRecords.contains(guard))
            return;
        const bool maximized = guard->isMaximized() || m_container.m_fillRestore.contains(guard);
        const QSize target = fitRestoreTarget(m_fitRecords.value(guard).fittedSize, guard->size(),
                                              QGuiApplication::mouseButtons() != Qt::NoButton, maximized);
        if (!target.isValid())
            return;
        const QSize viewport = m_container.viewportSize();
        // The target already includes the chrome, so no fit is passed and only the viewport limit
        // acts. If that limit is what made the window smaller, the result equals the current size
        // and nothing happens.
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

// For a visible window Qt delivers the resize event inside resize(), so the flag is up when
// onSubWindowResized is reached and makes it return at once.
void SubWindowPlacement::resizeForFit(QMdiSubWindow *subWindow, const QSize &size)
{
    m_fitResizing = true;
    subWindow->resize(size);
    m_fitResizing = false;
}

// The size is the outer one, chrome included. The restore count of an existing record stays as it
// is.
void SubWindowPlacement::recordFittedSize(QMdiSubWindow *subWindow, const QSize &size)
{
    if (!subWindow || !size.isValid())
        return;
    m_fitRecords[subWindow].fittedSize = size;
}

// Maximized and area-filling windows are left alone, as growing them to their content would break
// the fill.
void SubWindowPlacement::refit(QWidget *content, const QSize &contentSize)
{
    if (!content || !contentSize.isValid() || !m_container.m_mdiArea || !m_container.m_mdiArea->viewport())
        return;
    QMdiSubWindow *subWindow = nullptr;
    for (QMdiSubWindow *candidate : std::as_const(m_container.m_windows)) {
        if (candidate && candidate->widget() == content)
            subWindow = candidate;
    }
    if (!subWindow || subWindow->isMaximized() || m_container.m_fillRestore.contains(subWindow))
        return;
    const QString title = subWindow->windowTitle();
    if (!m_container.viewportReady()) {
        m_pendingFits.append(PendingFit{subWindow, contentSize, 0, title, false, QPoint()});
        NYX::writeMdiLog(QStringLiteral("GEOM refit deferred title=%1 fit=%2x%3 reason=viewport-not-final")
                             .arg(title)
                             .arg(contentSize.width())
                             .arg(contentSize.height()));
        return;
    }
    const QSize need = contentSize + subWindowChrome(subWindow);
    m_container.fitToContent(need, false);
    m_fittedOnce = true;
    const QSize viewport = m_container.viewportSize();
    // Grows only where needed: a window of 500x600 with a need of 608x350 becomes 608x600. Just
    // the viewport can make it smaller.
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
