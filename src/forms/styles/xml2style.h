#pragma once

#include <QString>
#include <QWidget>

class QDomDocument;
class QDomNode;

// Translates a style document (".4st") into a Qt style sheet. The document is walked depth first in
// document order; a Style element opens the selector for the StyleAttribute elements that follow it
// (whether nested in it or not), "Window" in names standing for FglForm. Presentation attributes become
// "qproperty-" entries, fontSize and fontFamily font properties, row-min-height the local table row
// height; every other attribute passes as a plain property. In the dark theme each value is adapted to
// the theme first. Never shown.
class XML2Style : public QWidget
{
    Q_OBJECT

public:
    XML2Style();

    // Appends the rules of the document; returns 1.
    int readXML(const QDomDocument &doc);
    QString getStyleSheet() const { return m_styleSheet; }

    // The selector a Style name gives: "Window" replaced by "FglForm"; "Type.style" (a dot after the
    // first character) becomes Type[style="style"].
    static QString selectorForStyleName(const QString &name);

private:
    void outputTree(const QDomNode &domNode);
    void appendAttribute(const QString &name, const QString &value);

    QString m_selector;
    QString m_styleSheet;
};

// The style sheet of a style document, as a form takes it over (empty for a document without styles).
QString styleSheetFromDocument(const QDomDocument &doc);
