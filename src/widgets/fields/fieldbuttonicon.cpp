#include "widgets/fields/fieldbuttonicon.h"

#include "assist/icons/svgrenderer.h"
#include "widgets/fields/tintedsvgpixmap.h"
#include "windows/theme/themeflag.h"

#include <QFile>
#include <QPushButton>

namespace {

constexpr int kSvgRenderEdge = 40;

} // namespace

QPushButton *createFieldButton(QWidget *field, const QSize &size)
{
    auto *button = new QPushButton(field);
    button->setFocusPolicy(Qt::NoFocus);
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
    SVGRenderer renderer(svgPath, QSize(kSvgRenderEdge, kSvgRenderEdge));
    renderer.fillBackground(QStringLiteral("transparent"));
    renderer.setColor(QLatin1String(kFieldButtonIconColor));
    const QPixmap pixmap =
        renderer.renderPixmap().scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    button->setIcon(QIcon(pixmap));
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
