#pragma once

#include <QSize>
#include <QWidget>

// What forms and their widgets ask of the top-level window that shows forms as tabs. HostingWindow
// implements it under names of its own, so that its plain functions stay plain for the code that runs while
// the window is destroyed. GUI thread.
class TabHost
{
public:
    virtual ~TabHost() = default;

    // Enlarges the window for its content (a form that grew), except in a direction that scrolls.
    virtual void growForContent(const QSize &delta) = 0;
    // The page size the current form has in normal window state.
    virtual QSize normalPageSize() const = 0;
    // Recomputes the header logo from the hosted forms' programs.
    virtual void refreshLogo() = 0;
    // Whether the form is one of the window's tabs.
    virtual bool hostsTab(const QObject *form) const = 0;
};

// The tab host that is the widget's top-level window, or null.
inline TabHost *tabHostWindow(const QWidget *widget)
{
    return widget ? dynamic_cast<TabHost *>(widget->window()) : nullptr;
}

// The tab host the form is a tab of, or null.
inline TabHost *tabHostOf(const QWidget *form)
{
    TabHost *host = tabHostWindow(form);
    return host && host->hostsTab(form) ? host : nullptr;
}
