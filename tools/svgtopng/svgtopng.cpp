// Renders SVG drawings into square PNG pictures with a transparent background, keeping the aspect ratio:
//     svgtopng <edge> <in.svg> <out.png> [<in.svg> <out.png> ...]
// The build uses it for the small PNG icons that stand beside the SVG drawings.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool edgeOk = false;
    const int edge = args.size() > 1 ? args.at(1).toInt(&edgeOk) : 0;
    if (!edgeOk || edge <= 0 || args.size() < 4 || (args.size() - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: svgtopng <edge> <in.svg> <out.png> [<in.svg> <out.png> ...]\n");
        return 2;
    }
    for (int i = 2; i + 1 < args.size(); i += 2) {
        QSvgRenderer renderer(args.at(i));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "svgtopng: cannot read %s\n", qPrintable(args.at(i)));
            return 1;
        }
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSizeF size = renderer.viewBoxF().size();
        if (size.isEmpty())
            size = renderer.defaultSize();
        size.scale(edge, edge, Qt::KeepAspectRatio);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF((edge - size.width()) / 2, (edge - size.height()) / 2), size));
        painter.end();
        if (!image.save(args.at(i + 1), "PNG")) {
            std::fprintf(stderr, "svgtopng: cannot write %s\n", qPrintable(args.at(i + 1)));
            return 1;
        }
    }
    return 0;
}
