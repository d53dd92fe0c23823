#pragma once

class QWidget;

namespace NYX {

// Makes the first system proxy with a host name (as the platform answers for a web request) the
// application-wide network proxy; nothing changes when there is none.
void applySystemProxy(QWidget *window);

} // namespace NYX
