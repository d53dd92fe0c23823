#pragma once

#include <QSyntaxHighlighter>

// Colours the tail of a line from every "/*" on in blue (there is no end marker).
class TextHighlighting : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override;
};
