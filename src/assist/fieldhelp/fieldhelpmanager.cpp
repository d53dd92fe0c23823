#include "assist/fieldhelp/fieldhelpmanager.h"

#include "assist/fieldhelp/fieldhelpwidget.h"
#include "assist/overlay/guithreadobject.h"

#include <QGuiApplication>
#include <QScreen>

FieldHelpManager *FieldHelpManager::instance()
{
    // One object for concurrent first calls (the initialisation of a local static is locked).
    static FieldHelpManager *manager = onGuiThread(new FieldHelpManager);
    return manager;
}

void FieldHelpManager::showHelp(const QString &title, const QString &text)
{
    if (m_current) {
        // It closes by itself when its fade-out ends.
        m_current->fadeOut();
        m_current = nullptr;
    }
    auto *bubble = new FieldHelpWidget;
    bubble->setHelp(title, text);
    m_current = bubble;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QPoint centre = screen->availableGeometry().center();
        bubble->move(centre.x() - bubble->width() / 2, centre.y() - bubble->height() / 2);
    }
    bubble->show();
    bubble->setFocus(Qt::OtherFocusReason);
    bubble->fadeIn();
}
