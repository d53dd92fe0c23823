#pragma once

#include <QString>

class QMainWindow;
class QWidget;

// Starts the older client (NYX3, the program "NYX" in this client's program folder) and then quits
// this client the way its quit command does, quitDelayMs later. When the older client does not start,
// the failure is shown and this client keeps running. GUI thread.
class OlderClientLauncher
{
public:
    static constexpr char programName[] = "NYX";
    static constexpr char startArgument[] = "-squish";
    static constexpr int quitDelayMs = 5000;

    // The older client's program file beside this client's.
    static QString programPath();

    // Whether the older client is installed beside this client.
    static bool isInstalled();

    // Starts it; on success mainWindow's quit (closeAction) follows after quitDelayMs. parent is the
    // parent of the failure message. True when it started.
    static bool start(QMainWindow *mainWindow, QWidget *parent);

    OlderClientLauncher() = delete;
};
