#pragma once

#include <QString>
#include <QVariant>

class QWebEngineView;

// The result of a script run in the view's page, waited for at most ten seconds (invalid after that).
QVariant evaluateInPage(QWebEngineView *view, const QString &script);
