#pragma once

#include "screen/forms/registeredforms.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class FglForm;
class ScreenHandler;

// The windows of one 4GL program and the commands that open, fill, activate, retitle and close them.
//
// The first window a program opens is the hidden placeholder window "dummy_korvel": it is kept apart and
// does not count. The current window is the one the program's commands go to; it falls back to the newest
// remaining window, else the placeholder, when it closes. Windows gone are dropped from the list by
// themselves. GUI thread; one per screen controller, which it calls back for the program's documents,
// placement and end.
class ProgramWindows
{
public:
    explicit ProgramWindows(ScreenHandler &handler);

    // The current window as a form, null when it is none or gone; currentWidget as any widget.
    FglForm *current() const;
    QWidget *currentWidget() const { return m_current.data(); }
    // Makes the widget current and appends it to the windows when it is not there yet.
    void setCurrent(QWidget *form);
    // The windows in creation order, the placeholder included; windows gone are skipped.
    QList<FglForm *> forms() const;
    FglForm *newest() const;
    FglForm *placeholder() const;
    // The open windows without the placeholder; -1 + count is what the protocol worker calls the current window.
    int count() const { return m_count; }
    // True once the program opened or displayed a window other than the placeholder.
    bool anyOpened() const { return m_opened != 0; }
    // The 4GL window name of the current window; empty without one.
    QString currentName() const;
    bool currentIsPlaceholder() const;
    const RegisteredForms &registeredForms() const { return m_registeredForms; }

    // A company name that puts the program's containers into training mode (it begins with "T").
    static bool isTrainingCompany(const QString &company);

    // The window command: a new current window (the previous one disabled), with the program's tool bar,
    // actions, start menu and style sheet; a style "dialog" stays on top of the previous window.
    void create(const QString &windowTitle, const QString &style, const QString &formName);
    // Registers a form layout; with openWindow the current window shows it at once.
    void registerForm(const QString &formName, const QString &formText, bool openWindow);
    // DISPLAY FORM: the registered layout on the current window, which is then placed. A name never
    // registered ends the program with the "Form not found" report.
    void display(const QString &formName);
    // Places the current window (not the placeholder's parentless default).
    void placeCurrent();
    void close(const QString &windowName);
    // Force-closes and deletes every window, newest first; the placeholder becomes current.
    void closeAll();
    // CURRENT WINDOW IS: the named window becomes current, enabled and in front.
    void activate(const QString &windowName);
    // Brings the program's windows (or its dialog) to the front and the keyboard to the current window.
    void focusCurrent();
    // The current window's title; a company after " - " that begins with "T" shows the training logo.
    void setTitle(const QString &title);
    // A title for every window, the ones opened later included.
    void setInterfaceText(const QString &text);
    // Renames the folder pages of the current window titled oldText.
    void renameTab(const QString &oldText, const QString &newText);

private:
    void applyStyleSheet(FglForm *form);

    ScreenHandler &m_handler;
    QList<QPointer<QWidget>> m_forms;
    QPointer<QWidget> m_current;
    QPointer<FglForm> m_placeholder;
    int m_count = 0;
    int m_opened = 0;
    QString m_interfaceText;
    RegisteredForms m_registeredForms;
};
