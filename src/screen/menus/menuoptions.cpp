/*
 * Routes option commands to the menu a form currently shows. Hiding and showing pick one target
 * among three kinds of menu, while selecting the next option works on the ring menu alone. A null
 * form is accepted by both and has no effect beyond a trace line.
 */
#include "screen/menus/menuoptions.h"

#include "core/log/traceswitches.h"
#include "forms/fglform.h"
#include "widgets/dialog/dialog.h"
#include "widgets/menu/ringmenu.h"
#include "widgets/menu/ringmenupulldown.h"

#include <QApplication>
#include <QTime>

#include <cstdio>

namespace {

// Works for any type with hideButton and showButton, so the menu classes need no common base here.
template<typename Menu>
void apply(Menu *menu, const QString &name, bool hidden)
{
    if (hidden)
        menu->hideButton(name);
    else
        menu->showButton(name);
}

} // namespace

void MenuOptions::setHidden(FglForm *form, const QString &name, bool hidden)
{
    if (!form)
        return;
    // The first menu found takes the command; the others are left unchanged even if they have an
    // option of that name.
    if (Dialog *dialog = form->dialog())
        apply(dialog, name, hidden);
    else if (RingMenuPulldown *pulldown = form->pulldown())
        apply(pulldown, name, hidden);
    else if (RingMenu *menu = form->currentRingMenu())
        apply(menu, name, hidden);
}

void MenuOptions::selectNext(FglForm *form, const QString &name)
{
    const QString option = name.trimmed();
    const QByteArray time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLocal8Bit();
    RingMenu *menu = form ? form->currentRingMenu() : nullptr;
    if (!menu) {
        if (NYX::menuTraceEnabled()) {
            std::fprintf(stderr, "MENUTRACE %s nextOption '%s' -> NO ring menu, dropped\n", time.constData(),
                         option.toLocal8Bit().constData());
            std::fflush(stderr);
        }
        return;
    }
    if (NYX::menuTraceEnabled()) {
        const QWidget *focus = QApplication::focusWidget();
        std::fprintf(stderr, "MENUTRACE %s nextOption '%s' ARM (form %s, focus %s)\n", time.constData(),
                     option.toLocal8Bit().constData(), form->windowName.toLocal8Bit().constData(),
                     focus ? focus->metaObject()->className() : "(none)");
        std::fflush(stderr);
    }
    // The trimmed name is both stored and selected, so " Next " arms "Next". A later call replaces
    // the stored option.
    menu->armedOption = option;
    menu->selectButton(option);
}
