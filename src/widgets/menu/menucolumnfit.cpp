/*
 * Turns the number of unhidden buttons into a minimum height for the command column and passes it
 * on to the window around the form. fit sets the column first, then either asks the tab host for
 * the missing pixels or adjusts the nearest MDI sub-window, frame included.
 */
#include "widgets/menu/menucolumnfit.h"

#include "widgets/tabhost.h"

#include <QMdiSubWindow>
#include <QPushButton>

namespace MenuColumnFit {

int minimumHeight(const QWidget *menu, const QList<QPushButton *> &buttons)
{
    int visible = 0;
    for (const QPushButton *button : buttons) {
        // isHidden, unlike isVisible, still counts a button whose menu or form is not on screen
        // yet.
        if (button && !button->isHidden())
            ++visible;
    }
    // Three such buttons give 75 + 36 * 3 = 183.
    const int wanted = baseHeight + heightPerButton * visible;
    return qMax(wanted, menu ? menu->sizeHint().height() : 0);
}

void fit(QWidget *form, QWidget *menu, const QList<QPushButton *> &buttons, bool ringMenu, bool tabHosted)
{
    if (!form || !menu)
        return;
    const int height = minimumHeight(menu, buttons);
    menu->setMinimumHeight(height);
    const int allowance = ringMenu ? ringMenuAllowance : 0;

    if (tabHosted) {
        const int wanted = height + allowance;
        if (TabHost *hosting = tabHostWindow(form)) {
            // The host gets the difference only: 203 wanted in a form 150 high asks for 53.
            if (wanted > form->height())
                hosting->growForContent(QSize(0, wanted - form->height()));
        }
        return;
    }
    for (QWidget *ancestor = form->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto *subWindow = qobject_cast<QMdiSubWindow *>(ancestor);
        if (!subWindow)
            continue;
        const int frame = subWindow->frameGeometry().height() - subWindow->geometry().height();
        const int minimum = height + allowance + (frame > 0 ? frame : defaultFrameHeight);
        subWindow->setMinimumHeight(minimum);
        if (subWindow->height() < minimum)
            subWindow->resize(subWindow->width(), minimum);
        return;
    }
}

} // namespace MenuColumnFit
