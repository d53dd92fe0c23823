/*
 * Checks the picture taken of a widget, first its size and colours with and without a title, then
 * its way into a PNG file and a PDF print. The PDF is examined with the external tools pdfinfo and
 * pdfimages, which have to be installed for the second test to pass.
 */
#include "forms/hardcopy/hardcopy.h"

#include <QImageReader>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

// The picture of a form or dialog, with the title bar drawn above it, as file, print and clipboard get it.
class HardCopyTest : public QObject
{
    Q_OBJECT

private:
    // Asks the widget's own style, so the expected height follows whatever style the test runs
    // under instead of a fixed number.
    static int titleBarHeight(QWidget *widget)
    {
        QStyleOptionTitleBar option;
        option.initFrom(widget);
        return widget->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, widget);
    }

private Q_SLOTS:
    // Without a title the picture is the plain grab; with one it grows by the bar's height and
    // keeps its width. The solid background makes it possible to tell bar and form apart by a
    // single pixel.
    void aTitleAddsTheBarAboveTheGrab()
    {
        QWidget widget;
        widget.resize(320, 200);
        widget.setStyleSheet(u"background: rgb(10, 200, 30);"_s);
        QCOMPARE(HardCopy::picture(&widget).size(), widget.grab().size());

        widget.setWindowTitle(u"Kunden"_s);
        const QPixmap titled = HardCopy::picture(&widget);
        const int bar = titleBarHeight(&widget);
        QVERIFY(bar > 0);
        QCOMPARE(titled.size(), QSize(320, 200 + bar));
        // The form's own picture starts right under the bar.
        QCOMPARE(titled.toImage().pixelColor(5, bar + 5), QColor(10, 200, 30));
        QVERIFY(titled.toImage().pixelColor(5, bar / 2) != QColor(10, 200, 30));

        // A title far wider than the form stays within the bar's text area.
        widget.setWindowTitle(QString(400, u'W'));
        QCOMPARE(HardCopy::picture(&widget).size(), QSize(320, 200 + bar));
    }

    void savedAndPrintedPictures()
    {
        QTemporaryDir folder;
        QWidget widget;
        widget.resize(240, 160);
        widget.setWindowTitle(u"Aufträge"_s);
        const QPixmap picture = HardCopy::picture(&widget);

        const QString png = folder.filePath(u"shot.png"_s);
        QVERIFY(HardCopy::saveTo(png, picture));
        QCOMPARE(QImageReader(png).size(), picture.size());
        // A missing folder is not created; the save reports failure.
        QVERIFY(!HardCopy::saveTo(folder.filePath(u"missing/shot.png"_s), picture));

        const QString pdf = folder.filePath(u"shot.pdf"_s);
        QPrinter printer(QPrinter::ScreenResolution);
        // The page setup comes before the switch to PDF output, and the A4 size has to survive
        // that switch.
        HardCopy::setUpPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QVERIFY(HardCopy::printTo(printer, picture));

        const QString pdfinfo = QStandardPaths::findExecutable(u"pdfinfo"_s);
        // A missing tool fails the test rather than skipping it.
        QVERIFY2(!pdfinfo.isEmpty(), "poppler-utils is not installed");
        QProcess info;
        info.start(pdfinfo, {pdf});
        QVERIFY(info.waitForFinished(10000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(u"(A4)"_s));
        QProcess images;
        images.start(QStandardPaths::findExecutable(u"pdfimages"_s), {u"-list"_s, pdf});
        QVERIFY(images.waitForFinished(10000));
        const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // A header of two lines, then one image of the picture's size.
        QCOMPARE(rows.size(), 3);
        // The table is padded with blanks, so they are collapsed before splitting. Columns 3 and
        // 4, counted from 0, hold width and height in pixels, which shows that the picture was
        // embedded without resampling.
        const QStringList columns = rows.at(2).simplified().split(u' ');
        QCOMPARE(columns.at(3), QString::number(picture.width()));
        QCOMPARE(columns.at(4), QString::number(picture.height()));
    }
};

QTEST_MAIN(HardCopyTest)
#include "tst_hardcopy.moc"
