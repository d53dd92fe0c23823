#pragma once

#include <QDomDocument>
#include <QString>

// The text (UTF-8) of a file under tests/fixtures, named relative to it ("screen/array_form.xml");
// empty when it cannot be read.
QString fixtureFileText(const QString &relativePath);

// The XML text parsed as a document; ends the test when it does not parse.
QDomDocument documentFromText(const QString &text);
// The fixture file (relative to tests/fixtures) parsed as a document; ends the test when it is missing or
// does not parse.
QDomDocument fixtureDocument(const QString &relativePath);
