/*
 * Renders a widget to a pixmap and hands it to a file, the printer or the clipboard. The three
 * commands all go through picture(), and save and print call it only after their dialog has been
 * answered, so the result shows the widget as it is then. install() registers the commands;
 * saveTo, setUpPrinter and printTo do their work without a dialog. The widget must not be null.
 */
#include "forms/hardcopy/hardcopy.h"

#include "widgets/dialog/hardcopyactions.h"
#include "widgets/dialogs/filedialogs.h"
#include "widgets/dialogs/guardedmodal.h"
#include "appearance/theme/colorroles.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

#include <cmath>

QPixmap HardCopy::picture(QWidget *widget)
{
    // The grab covers the widget's contents without the window manager's frame, which is why a
    // title bar is painted above it.
    const QPixmap grab = widget->grab();
    const QString title = widget->windowTitle();
    if (title.isEmpty())
        return grab;

    QStyleOptionTitleBar option;
    option.initFrom(widget);
    const int barHeight = widget->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, widget);
    const qreal ratio = grab.devicePixelRatio();
    // Pixmap sizes are in device pixels, while the style's bar height and the painting are in
    // logical ones. At ratio 2, a grab of 1600x1200 with a bar of 30 is 800 wide for painting and
    // gives a result of 1600x1260.
    const int width = int(std::lround(grab.width() / ratio));
    const QFont font = QApplication::font("QMdiSubWindowTitleBar");
    const int margin = QFontMetrics(font).height() / 4;

    QPixmap result(grab.width(), grab.height() + int(std::lround(barHeight * ratio)));
    // Must be set before the painter starts, since it makes the painter's coordinates logical.
    result.setDevicePixelRatio(ratio);
    result.fill(widget->palette().color(QPalette::Window));
    QPainter painter(&result);
    painter.fillRect(QRect(0, 0, width, barHeight), titleBarColor());
    painter.setFont(font);
    painter.setPen(titleBarTextColor());
    const QRect textRect(margin, 0, width - 2 * margin, barHeight);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(title, Qt::ElideRight, textRect.width()));
    painter.drawPixmap(0, barHeight, grab);
    return result;
}

bool HardCopy::saveTo(const QString &fileName, const QPixmap &picture)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray format = QFileInfo(fileName).suffix().toLatin1();
    // Leaving without commit() discards what was written, so an existing file of that name stays
    // as it was.
    if (!picture.save(&file, format.isEmpty() ? nullptr : format.constData()))
        return false;
    return file.commit();
}

void HardCopy::save(QWidget *widget)
{
    const QString fileName =
        NYX::chooseSaveFileName(widget, QStringLiteral("Save File"), QStringLiteral("screenshot"),
                                QStringLiteral("Screenshot.png"), QStringLiteral("Image File(*.png *.gif *.jpg *.jpeg)"));
    // An empty name ends the command before a picture is taken. A failed write is only logged.
    if (!fileName.isEmpty() && !saveTo(fileName, picture(widget)))
        qWarning("Hard copy: could not write %s", qPrintable(fileName));
}

void HardCopy::setUpPrinter(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Replaces the resolution that the ScreenResolution mode chose in the constructor.
    printer.setResolution(printResolution);
}

bool HardCopy::printTo(QPrinter &printer, const QPixmap &picture)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Small pictures are enlarged as well: 800x600 on a viewport of 4800x6900 becomes 4800x3600.
    // The viewport is read after begin(), so it reflects the page chosen in the dialog.
    const QSize size = picture.deviceIndependentSize().toSize().scaled(painter.viewport().size(),
                                                                        Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint(0, 0), size), picture);
    return painter.end();
}

void HardCopy::print(QWidget *widget)
{
    QPrinter printer(QPrinter::ScreenResolution);
    // Has to come before the dialog, which starts from these settings and may change them.
    setUpPrinter(printer);
    // A child of the form: a program end that deletes the form takes the dialog along.
    NYX::GuardedModal<QPrintDialog> dialog(&printer, widget);
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer, picture(widget));
}

void HardCopy::copy(QWidget *widget)
{
    QApplication::clipboard()->setPixmap(picture(widget), QClipboard::Clipboard);
}

void HardCopy::install()
{
    // All three have the same signature, so a swapped order would still compile.
    setHardCopyActions({&HardCopy::save, &HardCopy::print, &HardCopy::copy});
}
