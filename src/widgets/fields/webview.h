#pragma once

#include "widgets/events/fglevent.h"

#include <QWebEngineView>

// The form element "Browser": a web page whose address is the field value.
class WebView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit WebView(QWidget *parent = nullptr);

    // Loads a server value (resolveWebViewValue); a refused value loads nothing.
    void showValue(const QString &value);

    QString name;
    QString colName;
    QString defaultValue;

Q_SIGNALS:
    void fieldEvent(Fgl::Event event);
};
