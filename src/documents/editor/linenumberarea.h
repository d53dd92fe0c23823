#pragma once

#include <QWidget>

class TextEditor;

// The gutter beside a TextEditor that shows the block numbers.
class LineNumberArea : public QWidget
{
    Q_OBJECT

public:
    explicit LineNumberArea(TextEditor *editor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextEditor *m_editor;
};
