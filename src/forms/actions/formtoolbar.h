#pragma once

#include <QString>
#include <Qt>

#include <optional>

class QDomDocument;
class QMainWindow;
class QObject;
class ToolBar;

// Where the form's tool bar goes for its "toolBarPosition" (exact): "left", "right", "top", "bottom";
// none for "none"; the top for anything else, the empty text included.
std::optional<Qt::ToolBarArea> toolBarAreaFor(const QString &toolBarPosition);

// A new tool bar of the form, read from the program's tool-bar document, every item connected once to
// the slot (given with SLOT()) of the receiver.
ToolBar *createFormToolBar(QMainWindow *form, const QDomDocument &xmlFile, QObject *receiver,
                           const char *triggeredSlot);

// Puts the tool bar into the form's area for the position (moving it there when it already had one), or
// hides it for "none". In an area it shows, unless its document hid it.
void placeFormToolBar(QMainWindow *form, ToolBar *toolBar, const QString &toolBarPosition);
