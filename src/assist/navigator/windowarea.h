#pragma once

#include <QColor>
#include <QString>

// The business area of a 4GL window, read from its window name: "m_" or "verkauf" is sales, "a_" or
// "stamm" master data, and so on; each area has a colour and a name.
namespace WindowArea {

// The area colour of a window name (first rule that matches), invalid when no rule matches.
QColor colourOf(const QString &formName);
// The area name of a colour (looked up lower-cased), empty for a colour of no area.
QString nameOf(const QColor &colour);

} // namespace WindowArea
