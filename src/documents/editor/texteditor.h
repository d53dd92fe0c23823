#pragma once

#include <QPlainTextEdit>

class LineNumberArea;
class QPaintEvent;

// The editing widget of the text editor window: plain text with a line-number gutter and the current line
// marked. Shift+Return breaks the line like Return; pasted and dropped text is cleaned; no key travels on
// to the window around it.
class TextEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int minimumGutterDigits = 1;

    explicit TextEditor(QWidget *parent = nullptr);

    // The gutter width for at least the given number of digits.
    int lineNumberAreaWidth(int minimumDigits = minimumGutterDigits) const;
    void paintLineNumbers(LineNumberArea *area, QPaintEvent *event);
    LineNumberArea *lineNumberArea() const { return m_lineNumberArea; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private Q_SLOTS:
    void updateLineNumberAreaWidth(int blockCount);
    void highlightCurrentLine();
    void updateLineNumberArea(const QRect &rect, int dy);

private:
    LineNumberArea *m_lineNumberArea;
};
