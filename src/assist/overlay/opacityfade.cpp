/*
 * Builds a fade without starting it: the caller starts the returned animation, which belongs to
 * parent, or to the caller if parent is null, and drives effect's "opacity" property.
 */
#include "assist/overlay/opacityfade.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace OpacityFade {

QPropertyAnimation *create(QGraphicsOpacityEffect *effect, double from, double to, int durationMs,
                           QEasingCurve::Type curve, QObject *parent)
{
    auto *animation = new QPropertyAnimation(effect, "opacity", parent);
    animation->setDuration(durationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(curve);
    return animation;
}

} // namespace OpacityFade
