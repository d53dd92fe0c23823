#pragma once

#include "widgets/events/fglevent.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>

class QBuffer;
class QPdfDocument;
class QPdfView;

// A text label of a form ("Label", "RipLabel", "BlankLine"), a picture ("Image": the image flag is set),
// a PDF document shown in an image label, or a column header of a screen-array table. An image with an
// action raises ON ACTION of it on a left double-click, on the picture or on the PDF; an auto-scaled
// image follows the label's width.
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(QWidget *parent = nullptr);

    bool isImage() const { return m_image; }
    void setImage(bool image) { m_image = image; }

    // The value shown (text or picture source).
    QString currentFile() const { return m_currentFile; }
    void setCurrentFile(const QString &file) { m_currentFile = file; }

    // The picture as loaded, kept to scale it again.
    QPixmap loadedPixmap() const { return m_loadedPixmap; }
    // Stores the picture and shows it scaled to the label (pixel size, or the width with autoScale).
    void showScaledPixmap(const QPixmap &pixmap);

    // Shows a PDF document read whole from the path; hides the label when it cannot be read.
    void showPdf(const QString &path);
    // Back to the text-or-picture state; nothing when no PDF shows.
    void closePdf();
    bool isShowingPdf() const;
    QPdfView *pdfView() const { return m_pdfView; }

    QSize sizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The text colour of the display attributes; emits headerColorChanged when it changes.
    QColor headerColor() const { return m_headerColor; }
    void setHeaderColor(const QColor &color);

    QString sqlTabName;
    QString name;
    QString colName;
    int width = 0; // characters for a label, pixels for an image
    bool autoScale = false;
    int pixelWidth = 0;
    int pixelHeight = 0;
    QString action;
    bool hidden = false;
    bool noshow = false;
    bool nohidemenu = false;

Q_SIGNALS:
    void fieldEvent(Fgl::Event event);
    void headerColorChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Raises the image's action for a left double-click; false when the click is not one for it.
    bool raiseDoubleClickAction(const QMouseEvent *event);
    QSize scaledTargetSize() const;
    void setUpPdfView();

    bool m_image = false;
    QString m_currentFile;
    QPixmap m_loadedPixmap;
    QPdfView *m_pdfView = nullptr;
    QPdfDocument *m_pdfDocument = nullptr;
    QBuffer *m_pdfBuffer = nullptr;
    QColor m_headerColor;
};
