#pragma once

class QWidget;

// Escape closes the MDI sub-window that holds the widget, or the widget itself.
void addEscapeCloseShortcut(QWidget *widget);

// The stored size of a browser window; returns the stored maximised flag. False at once for a window
// inside an MDI sub-window, and for a window with no stored size.
bool restoreBrowserGeometry(QWidget *window);

// Stores the window's size (not its position) and maximised flag.
void saveBrowserGeometry(QWidget *window);
