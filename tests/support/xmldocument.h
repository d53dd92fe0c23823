#pragma once

#include <QDomDocument>
#include <QString>

// The document of a test's XML text; a text that is no XML ends the test program, naming it.
QDomDocument documentFrom(const QString &xml);
