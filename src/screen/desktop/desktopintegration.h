#pragma once

#include "screen/desktop/officechoicewindow.h"

#include <QPointer>
#include <QString>

class QAudioOutput;
class QMediaPlayer;
class ScreenHandler;

// What a program does on the user's desktop: mail through the user's mail program, files of the exchange
// folder opened or saved where the user picks, file dialogs, the Office choice, sounds and the clipboard.
// Names the server sends must be bare file names of the exchange folder; other names are refused. GUI
// thread.
class DesktopIntegration
{
public:
    // Answers of the exchange-file save.
    struct SaveResult
    {
        int code = 0;
        QString message;
    };

    explicit DesktopIntegration(ScreenHandler *owner);
    ~DesktopIntegration();

    DesktopIntegration(const DesktopIntegration &) = delete;
    DesktopIntegration &operator=(const DesktopIntegration &) = delete;

    void openEmail(const QString &text);
    void openEmailWithAttach(const QString &text);
    void openEmailWithTobit(const QString &text);
    void openLocalFile(const QString &name);
    void getOpenWithProgram(const QString &extension);
    void createStdProgWindow();
    void saveOfficeInstallation();
    void fileBrowser(const QString &function, const QString &defPath, const QString &fileNames,
                     const QString &fileTypes, const QString &caption);
    void getFileBrowser(const QString &function, const QString &name);
    void playSound(const QString &file);
    void setClipboard(const QString &text);

    // The open Office choice window (the newest one), or null.
    OfficeChoiceWindow *officeWindow() const { return m_officeWindow.data(); }

    // "libreoffice" when the desktop's default program of the file type runs soffice or libreoffice,
    // else "other". The extension may come with or without its dot.
    static QString openWithProgram(const QString &extension);

    // Copies the file of the exchange folder to the target the user chose (empty: cancelled) through a
    // save file, so a failed copy leaves the target as it was.
    static SaveResult saveExchangeFile(const QString &source, const QString &target);

    // The folder of the sounds: "media" in the program's folder, else the program's folder.
    static QString mediaFolder();

private:
    void reply(const QStringList &values);

    ScreenHandler *m_owner;
    QPointer<OfficeChoiceWindow> m_officeWindow;
    int m_tableChoice = 0;
    int m_documentChoice = 0;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audioOutput = nullptr;
};
