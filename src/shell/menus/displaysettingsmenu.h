#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class LoginForm;
class QAction;
class QActionGroup;
class QMenu;

// The submenu "&Display Settings": scale factor, field width, font size, button size and MDI window
// animation, each picked from a fixed grid of values, and zebra rows on or off. A pick goes to the
// panel's save slot only when it differs from the stored value. The check marks are read afresh each
// time the submenu is about to show. GUI thread.
class DisplaySettingsMenu : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<int()>;
    using Label = std::function<QString(int)>;
    using Save = std::function<void(int)>;

    // Builds the submenu into the parent menu; picks reach the panel's save slots.
    DisplaySettingsMenu(LoginForm *panel, QMenu *parent);

    QMenu *menu() const { return m_menu; }
    QMenu *windowAnimationMenu() const { return m_windowAnimation; }
    QAction *zebraRows() const { return m_zebraRows; }

    // Sets every check mark from the stored values and shows the window animation only in MDI mode.
    void refresh();

    // A factor in percent as the text of the factor with two decimals ("1.10" for 110).
    static QString factorText(int value);

    // The current stored values, as the grids hold them.
    static int currentScaleFactor();
    static int currentFieldWidth();
    static int currentFontSize();
    static int currentButtonSize();
    static int currentWindowAnimation();

private:
    QMenu *addValueMenu(const QString &title, int minimum, int maximum, int step, const Label &label,
                        const Reader &reader, const Save &save);

    QMenu *m_menu = nullptr;
    QMenu *m_windowAnimation = nullptr;
    QAction *m_zebraRows = nullptr;
    QList<QPair<Reader, QActionGroup *>> m_valueMenuReaders;
};
