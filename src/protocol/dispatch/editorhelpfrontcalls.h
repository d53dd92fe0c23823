#pragma once

#include "protocol/dispatch/frontcallfamily.h"

#include <QString>

class FrontcallCall;

// The frontcalls that open the HTML editor and help pages, show tray messages, toasts and field help,
// record a recently used record, set the text of the program's windows and tell the MDI mode. Every one
// leaves the reply switch alone, so the reply follows EXPECT.
class EditorHelpFrontcalls : public FrontcallFamily
{
public:
    // Longest wait for the GUI thread to open the editor, and the step of polling its closed state.
    static constexpr int editorOpenTimeoutMs = 5000;
    static constexpr int editorPollMs = 100;
    // A toast without type and duration: information, for 4 s.
    static constexpr int defaultToastType = 3;
    static constexpr int defaultToastMs = 4000;

    void registerFunctions(FrontcallRegistry &registry) override;

    // The help folder: NHELP, else the application's folder followed by "/help".
    static QString helpFolder();
    // The page "ui.nyx.openhelp" opens for these parameters: empty when there is none ("-1"), an address
    // as it is.
    static QString helpTarget(const QString &language, const QString &helpId, const QString &path);

private:
    static void openEditor(FrontcallCall &call);
    static void toast(FrontcallCall &call);
    static void openHelp(FrontcallCall &call);
    static void openHelpEditor(FrontcallCall &call);
};
