// Renders SVG drawings into PNG pictures with a transparent background, keeping the aspect ratio:
//     svgtopng [--color <colour>] [--plate <colour>] [--frames <count>] <size> <in.svg> <out.png> [...]
// <size> is one edge for a square picture or <width>x<height>. --color draws what the drawing paints in
// "currentColor" in that colour (black without it). --plate puts a rounded square of that colour behind the
// drawing. --frames renders a drawing animated by translate animations (animateTransform with "values") as
// <count> pictures spread evenly over one run, named <out>-00.png, <out>-01.png, ... (the build joins them
// into an animated GIF).
// The build uses it for the PNG pictures that stand beside the SVG drawings.

#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cstdio>

namespace {

const QLatin1String kCurrentColor("currentColor");
constexpr double kPlateCornerShare = 0.18; // corner radius of the plate as a share of its shorter edge

struct Options
{
    QSize size;
    QString color;
    QString plate;
    int frames = 0;
    QStringList files; // pairs of drawing and picture
};

QSize parseSize(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool widthOk = false;
    bool heightOk = false;
    const int width = parts.value(0).toInt(&widthOk);
    const int height = parts.size() == 2 ? parts.at(1).toInt(&heightOk) : width;
    if (parts.size() == 1)
        heightOk = widthOk;
    if (!widthOk || !heightOk || parts.size() > 2 || width <= 0 || height <= 0)
        return QSize();
    return QSize(width, height);
}

bool parseOptions(const QStringList &args, Options *options)
{
    int i = 1;
    while (i + 1 < args.size() && args.at(i).startsWith(QLatin1String("--"))) {
        const QString name = args.at(i);
        const QString value = args.at(i + 1);
        if (name == QLatin1String("--color"))
            options->color = value;
        else if (name == QLatin1String("--plate"))
            options->plate = value;
        else if (name == QLatin1String("--frames"))
            options->frames = value.toInt();
        else
            return false;
        if ((name != QLatin1String("--frames") && !QColor::isValidColorName(value)) ||
            (name == QLatin1String("--frames") && options->frames <= 1))
            return false;
        i += 2;
    }
    if (i >= args.size())
        return false;
    options->size = parseSize(args.at(i));
    options->files = args.mid(i + 1);
    return options->size.isValid() && !options->files.isEmpty() && options->files.size() % 2 == 0;
}

QByteArray drawingText(const QString &fileName, const QString &color)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray text = file.readAll();
    if (!color.isEmpty())
        text.replace(kCurrentColor.data(), color.toLatin1());
    return text;
}

QImage render(QSvgRenderer *renderer, const Options &options)
{
    QImage image(options.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!options.plate.isEmpty()) {
        const QRectF plate(image.rect());
        const double radius = kPlateCornerShare * qMin(plate.width(), plate.height());
        QPainterPath path;
        path.addRoundedRect(plate, radius, radius);
        painter.fillPath(path, QColor::fromString(options.plate));
    }
    QSizeF size = renderer->viewBoxF().size();
    if (size.isEmpty())
        size = renderer->defaultSize();
    size.scale(options.size, Qt::KeepAspectRatio);
    renderer->render(&painter, QRectF(QPointF((options.size.width() - size.width()) / 2,
                                              (options.size.height() - size.height()) / 2),
                                      size));
    painter.end();
    return image;
}

bool save(const QImage &image, const QString &fileName)
{
    if (image.save(fileName, "PNG"))
        return true;
    std::fprintf(stderr, "svgtopng: cannot write %s\n", qPrintable(fileName));
    return false;
}

// The translation of a translate animation ("values" of "x y" pairs, spread evenly) at a share of its run.
QString translationAt(const QString &values, double share)
{
    const QStringList steps = values.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (steps.size() < 2)
        return QString();
    const double position = share * double(steps.size() - 1);
    const int from = qMin(int(position), int(steps.size()) - 2);
    const double within = position - from;
    const auto point = [](const QString &step) {
        const QStringList parts = step.simplified().split(QLatin1Char(' '));
        return QPointF(parts.value(0).toDouble(), parts.value(1).toDouble());
    };
    const QPointF at = point(steps.at(from)) * (1.0 - within) + point(steps.at(from + 1)) * within;
    return QStringLiteral("translate(%1 %2)").arg(at.x()).arg(at.y());
}

// The drawing as it stands at a share (0 to 1) of its run: every translate animation is replaced by the
// transform it gives at that moment. Empty when the drawing holds no animation this tool can play.
QByteArray frameText(const QByteArray &drawing, double share)
{
    QDomDocument document;
    if (!document.setContent(drawing))
        return QByteArray();
    const QDomNodeList animations = document.elementsByTagName(QStringLiteral("animateTransform"));
    if (animations.isEmpty())
        return QByteArray();
    for (int i = animations.count() - 1; i >= 0; --i) {
        QDomElement animation = animations.at(i).toElement();
        const QString transform = translationAt(animation.attribute(QStringLiteral("values")), share);
        if (animation.attribute(QStringLiteral("type")) != QLatin1String("translate") || transform.isEmpty())
            return QByteArray();
        QDomElement target = animation.parentNode().toElement();
        target.setAttribute(QStringLiteral("transform"), transform);
        target.removeChild(animation);
    }
    return document.toByteArray();
}

bool renderFrames(const QByteArray &drawing, const Options &options, const QString &drawingName,
                  const QString &prefix)
{
    for (int frame = 0; frame < options.frames; ++frame) {
        QSvgRenderer renderer(frameText(drawing, double(frame) / double(options.frames)));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "svgtopng: %s has no translate animation to play\n",
                         qPrintable(drawingName));
            return false;
        }
        if (!save(render(&renderer, options),
                  QStringLiteral("%1-%2.png").arg(prefix).arg(frame, 2, 10, QLatin1Char('0'))))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Options options;
    if (!parseOptions(app.arguments(), &options)) {
        std::fprintf(stderr, "usage: svgtopng [--color <colour>] [--plate <colour>] [--frames <count>] "
                             "<edge>|<width>x<height> <in.svg> <out.png> [<in.svg> <out.png> ...]\n");
        return 2;
    }
    for (int i = 0; i + 1 < options.files.size(); i += 2) {
        const QString &drawing = options.files.at(i);
        const QByteArray text = drawingText(drawing, options.color);
        QSvgRenderer renderer(text);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "svgtopng: cannot read %s\n", qPrintable(drawing));
            return 1;
        }
        const bool written = options.frames > 0
                                 ? renderFrames(text, options, drawing, options.files.at(i + 1))
                                 : save(render(&renderer, options), options.files.at(i + 1));
        if (!written)
            return 1;
    }
    return 0;
}
