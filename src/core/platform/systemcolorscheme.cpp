#include "core/platform/systemcolorscheme.h"

#include <QCoreApplication>
#include <QEvent>

namespace NYX::Platform {

SystemColorScheme *SystemColorScheme::instance()
{
    // Lives as long as the process; the process ends without running static destructors.
    static SystemColorScheme *s_instance = new SystemColorScheme;
    return s_instance;
}

SystemColorScheme::SystemColorScheme(QObject *parent)
    : QObject(parent)
{
    m_scheme = readScheme();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void SystemColorScheme::refresh()
{
    const Scheme now = readScheme();
    if (now == m_scheme)
        return;
    m_scheme = now;
    Q_EMIT schemeChanged(now);
}

bool SystemColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    // Every window gets its own theme-change event; refresh() only reports an actual change.
    if (event->type() == QEvent::ThemeChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace NYX::Platform
