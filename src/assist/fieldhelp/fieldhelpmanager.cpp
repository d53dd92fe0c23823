#include "assist/fieldhelp/fieldhelpmanager.h"

#include "assist/fieldhelp/fieldhelpwidget.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>

FieldHelpManager *FieldHelpManager::instance()
{
    static QMutex mutex;
    static FieldHelpManager *manager = nullptr;
    QMutexLocker lock(&mutex);
    if (!manager) {
        manager = new FieldHelpManager;
        if (QCoreApplication *application = QCoreApplication::instance())
            manager->moveToThread(application->thread());
    }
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
