#pragma once

#include <QString>

// The text (UTF-8) of a file under tests/fixtures, named relative to it ("screen/array_form.xml");
// empty when it cannot be read.
QString fixtureFileText(const QString &relativePath);
