#pragma once

#include <QEasingCurve>

class QGraphicsOpacityEffect;
class QObject;
class QPropertyAnimation;

// The fades of the overlays: an animation of an opacity effect's "opacity" between two values.
namespace OpacityFade {

QPropertyAnimation *create(QGraphicsOpacityEffect *effect, double from, double to, int durationMs,
                           QEasingCurve::Type curve, QObject *parent);

} // namespace OpacityFade
