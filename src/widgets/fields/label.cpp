/*
 * Shows text, a scaled picture or a PDF in one label and turns double-clicks on an image into
 * action events. A picture is kept in its loaded form, so each change of width scales from the
 * original and not from an already scaled copy. A PDF is read into a buffer that feeds a document,
 * which a child view laid over the label displays; these three objects are created on first use
 * and then reused. Whether that view is hidden decides if the label counts as showing a PDF, and
 * closing always runs document first, buffer second.
 */
#include "widgets/fields/label.h"

#include "core/values/keycodes.h"
#include "appearance/theme/colorroles.h"
#include "appearance/theme/themeflag.h"

#include <QBuffer>
#include <QFile>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPdfView>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>

#include <cmath>
#include <cstdio>

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    QPalette palette = this->palette();
    palette.setBrush(QPalette::WindowText, textColor());
    setPalette(palette);
}

void Label::setHeaderColor(const QColor &color)
{
    if (color == m_headerColor)
        return;
    m_headerColor = color;
    Q_EMIT headerColorChanged();
}

// With autoScale the height follows the label's real width in the ratio of the pixel sizes: 200 x
// 100 in a label 300 wide gives 300 x 150. Multiplying before dividing keeps the integer result
// from losing the ratio. Without pixel sizes the label's current size is used.
QSize Label::scaledTargetSize() const
{
    if (autoScale && pixelWidth > 0) {
        // The member named width hides the widget's own width(), so the base class has to be named
        // to get the real one.
        const int targetWidth = qMax(1, QLabel::width());
        return QSize(targetWidth, targetWidth * pixelHeight / pixelWidth);
    }
    if (pixelWidth > 0 && pixelHeight > 0)
        return QSize(pixelWidth, pixelHeight);
    return size();
}

void Label::showScaledPixmap(const QPixmap &pixmap)
{
    m_loadedPixmap = pixmap;
    if (pixmap.isNull()) {
        setPixmap(pixmap);
        return;
    }
    // The picture is scaled in device pixels and then tagged with the ratio, which keeps it sharp
    // on dense screens. For a target of 100 x 50 at ratio 2, a square picture becomes 100 x 100
    // device pixels and takes up 50 x 50 on the label.
    const qreal ratio = screen() ? screen()->devicePixelRatio() : 1.0;
    QPixmap scaled = pixmap.scaled(scaledTargetSize() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    setPixmap(scaled);
    // The height comes from the scaled picture, not from the target, because keeping the aspect
    // ratio can make it smaller; dividing by the ratio turns device pixels back into widget units.
    if (pixelHeight > 0)
        setFixedHeight(qRound(scaled.height() / ratio));
}

// Asks about visibility relative to the label, so the answer stays true while the label itself or
// its window is hidden.
bool Label::isShowingPdf() const
{
    return m_pdfView && m_pdfView->isVisibleTo(this);
}

void Label::setUpPdfView()
{
    if (m_pdfView)
        return;
    m_pdfDocument = new QPdfDocument(this);
    m_pdfBuffer = new QBuffer(this);
    m_pdfView = new QPdfView(this);
    m_pdfView->setDocument(m_pdfDocument);
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // Fitting the page to the width makes its height depend on whether the vertical scroll bar shows, and
    // the bar depends on that height: a page just taller than the field switches the bar on and off for ever,
    // each switch dropping the page rendered for the other width, and only the white sheet is ever drawn.
    // A bar that is always there keeps the width, and so the rendered page, steady.
    m_pdfView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The view and its parts take no focus, so clicking or scrolling the PDF leaves the keyboard
    // focus with the current input field.
    m_pdfView->setFocusPolicy(Qt::NoFocus);
    m_pdfView->viewport()->setFocusPolicy(Qt::NoFocus);
    m_pdfView->horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    m_pdfView->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // The viewport covers the label and receives the mouse events in its place; eventFilter picks
    // the double-clicks out of them.
    m_pdfView->viewport()->installEventFilter(this);
}

void Label::showPdf(const QString &path)
{
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();

    // Showing the same path with the same bytes again skips resetting the label's contents and
    // style, but the document is still loaded anew below.
    const bool unchanged =
        isShowingPdf() && m_currentFile == path && m_pdfBuffer && m_pdfBuffer->data() == bytes;
    if (!unchanged) {
        setUpPdfView();
        setPixmap(QPixmap());
        clear();
        if (themeIsDark()) {
            setAutoFillBackground(false);
            setStyleSheet(QString());
        }
        m_currentFile = path;
    }

    // The document reads from the buffer, so it lets go first; the buffer must then be closed,
    // because QBuffer ignores setData while open. It stays open after loading, since pages are
    // read from it as they are rendered.
    m_pdfDocument->close();
    m_pdfBuffer->close();
    m_pdfBuffer->setData(bytes);
    m_pdfBuffer->open(QIODevice::ReadOnly);
    m_pdfDocument->load(m_pdfBuffer);

    if (m_pdfDocument->status() == QPdfDocument::Status::Ready) {
        m_pdfView->verticalScrollBar()->setValue(0);
        if (pixelHeight > 0)
            setFixedHeight(scaledTargetSize().height());
        m_pdfView->setGeometry(rect());
        m_pdfView->show();
        show();
        return;
    }
    // An unreadable file ends here too: its bytes are empty, so the load cannot become ready.
    std::fprintf(stderr, ">>> Image: PDF not readable: %s\n", path.toLocal8Bit().constData());
    m_pdfDocument->close();
    m_pdfBuffer->close();
    m_pdfBuffer->setData(QByteArray());
    m_pdfView->hide();
    hide();
}

void Label::closePdf()
{
    if (!isShowingPdf())
        return;
    m_pdfView->hide();
    m_pdfDocument->close();
    m_pdfBuffer->close();
    m_pdfBuffer->setData(QByteArray());
    m_currentFile.clear();
}

// Both ways in, the label's own double-click and the one filtered from the PDF viewport, end here.
// A false result leaves the event to the normal handling.
bool Label::raiseDoubleClickAction(const QMouseEvent *event)
{
    if (!m_image || action.isEmpty() || event->button() != Qt::LeftButton)
        return false;
    Fgl::Event record;
    record.type = Fgl::OnAction;
    record.attribute = NYX::keyNameToCode(action);
    Q_EMIT fieldEvent(record);
    return true;
}

void Label::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (raiseDoubleClickAction(event)) {
        event->accept();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

bool Label::eventFilter(QObject *watched, QEvent *event)
{
    if (m_pdfView && watched == m_pdfView->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        raiseDoubleClickAction(static_cast<QMouseEvent *>(event)))
        return true;
    return QLabel::eventFilter(watched, event);
}

void Label::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Setting the fixed height below causes another resize, this time with the width unchanged;
    // testing the width keeps that from scaling again and again.
    const bool widthChanged = event->size().width() != event->oldSize().width();
    if (autoScale && widthChanged && !m_loadedPixmap.isNull())
        showScaledPixmap(m_loadedPixmap);
    if (isShowingPdf()) {
        if (autoScale && pixelHeight > 0 && widthChanged)
            setFixedHeight(scaledTargetSize().height());
        m_pdfView->resize(size());
    }
}

QSize Label::sizeHint() const
{
    // The configured width is reported instead of that of the scaled picture, so the layout's wish
    // does not grow or shrink with each scaling.
    if (autoScale && pixelWidth > 0)
        return QSize(pixelWidth, QLabel::sizeHint().height());
    return QLabel::sizeHint();
}
