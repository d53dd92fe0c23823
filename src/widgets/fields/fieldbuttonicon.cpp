/*
 * Makes the button inside a field and gives it its icon. The first icon comes from
 * setFieldButtonSvgIcon(), which draws it once and keeps it for later buttons; focus changes go
 * through tintFieldButtonIcon(), which asks for a pixmap in the wanted colour at the button's own
 * size.
 */
#include "widgets/fields/fieldbuttonicon.h"

#include "widgets/fields/tintedsvgpixmap.h"
#include "appearance/styling/svgrenderer.h"
#include "appearance/theme/themeflag.h"

#include <QFile>
#include <QHash>
#include <QPushButton>

namespace {

constexpr int kSvgRenderEdge = 40;

} // namespace

QPushButton *createFieldButton(QWidget *field, const QSize &size)
{
    auto *button = new QPushButton(field);
    button->setFocusPolicy(Qt::NoFocus);
    // NoFocus keeps a click from taking the focus out of the field, and the proxy hands a focus
    // set on the button by code to the field.
    button->setFocusProxy(field);
    button->setFixedSize(size);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

QString fieldButtonSvgPath(const QString &iconName)
{
    const QString path = QStringLiteral(":pics/svg/%1.svg").arg(iconName);
    return QFile::exists(path) ? path : QString();
}

void setFieldButtonSvgIcon(QPushButton *button, const QString &svgPath, const QSize &size)
{
    // Every date field of a form shows the same picture: it is drawn once per icon and size.
    static QHash<QString, QPixmap> drawn;
    // A 36 x 30 button gives a key ending in @36x30; the 40 x 40 drawing then shrinks to 30 x 30,
    // as the aspect ratio is kept.
    const QString key = svgPath + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height());
    auto found = drawn.constFind(key);
    if (found == drawn.constEnd()) {
        SVGRenderer renderer(svgPath, QSize(kSvgRenderEdge, kSvgRenderEdge));
        renderer.fillBackground(QStringLiteral("transparent"));
        renderer.setColor(QLatin1String(kFieldButtonIconColor));
        found = drawn.insert(
            key, renderer.renderPixmap().scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    button->setIcon(QIcon(*found));
    button->setIconSize(size);
}

void tintFieldButtonIcon(QPushButton *button, const QString &iconName, bool focused)
{
    if (!button || iconName.isEmpty())
        return;
    const QString svgPath = fieldButtonSvgPath(iconName);
    if (svgPath.isEmpty())
        return;
    const char *color = kFieldButtonIconColor;
    if (focused)
        color = themeIsDark() ? kFocusedIconColorDark : kFocusedIconColorLight;
    button->setIcon(QIcon(tintedSvgPixmap(svgPath, QLatin1String(color), button->size())));
}
