#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <atomic>

// A stand-in for the screen controller of one 4GL program: it declares every slot the protocol layer
// calls by name, with the exact argument types, and logs each call as one readable line
// "slot(arg1, arg2, ...)": texts in double quotes, lists in brackets, numbers and true/false as they are.
// Queued calls must be delivered (process events) before the log is read.
class RecordingController : public QObject
{
    Q_OBJECT

public:
    explicit RecordingController(QObject *parent = nullptr);

    QStringList calls() const;
    void clear();

    // The window counter; getCurrWindow and getCurrForm answer it minus 1, like the real controller.
    void setWindowCount(int count) { m_windowCount = count; }

    // The log format of one value, for building expected lines.
    static QString format(const QString &value);
    static QString format(const QStringList &values);
    static QString format(int value);
    static QString format(bool value);
    static QString format(const char *value) { return format(QString::fromUtf8(value)); }

    Q_INVOKABLE int getCurrWindow() const { return m_windowCount - 1; }
    Q_INVOKABLE int getCurrForm() const { return m_windowCount - 1; }

signals:
    void fglFormResponse(const QString &reply);

public slots:
    // The program's reply path for background requests: the line leaves as a reply, unlogged.
    void sendBackgroundRequest(const QString &text) { emit fglFormResponse(text); }

    // Windows and forms
    void createWindow(const QString &windowTitle, const QString &style, int x, int y, int h, int w,
                      const QString &source, const QString &id);
    void closeWindow(const QString &windowName);
    void activeWindow(const QString &windowName);
    void setWindowTitle(const QString &title);
    void setWindowContext(const QString &moduleContext, const QString &contextType, const QString &companyId);
    void displayForm(const QString &formName);
    void handleXMLForm(const QString &formName, const QString &xmlFormString, bool openWindow);
    void handleFormElement(const QString &formName, const QString &xmlFormString, bool openWindow);
    void handleXMLStyles(const QString &xml);
    void handleXMLToolBar(const QString &xml);
    void handleXMLActions(const QString &xml);
    void handleXMLColors(const QString &xml);
    void handleXMLStartMenu(const QString &xml);

    // Fields
    void setFieldBuffer(const QStringList &fieldNames, const QStringList &fieldValues, int attr);
    void setFieldBuffer(int fieldNo, const QString &fieldValue, int attr);
    void clearFieldBuffer(const QString &fieldName);
    void setFieldEnabled(const QString &fieldName, bool enable, bool focus, int attr);
    void setFieldFocus();
    void setFieldFocus(const QString &fieldName);
    void setFieldHidden(const QString &fieldName, bool hidden);
    void setAttributes(const QString &fieldName, const QString &attribute, const QString &value);
    void setFieldOrder(const QStringList &fields);
    void displayAt(int row, int column, bool clearLine, const QString &text);
    void setCursorPosition(int pos);

    // Screen arrays
    void loadArrayValues(const QStringList &values);
    void setArrayBuffer(int row, const QStringList &fieldValues);
    void setArrayBuffer(int row, const QString &tabName, const QStringList &fieldValues);
    void setArrayColors(int row, const QString &tabName, const QStringList &cellBackgrounds,
                        const QStringList &cellForegrounds, const QString &rowBackground,
                        const QString &rowForeground);
    void clearArrayColors(const QString &tabName);
    void clearArrayRowsFrom(const QString &tabName, int row);
    void clearDisplayArrayRows(const QStringList &fieldNames);
    void setArrLine(int line);
    void setScrLine(int line);
    void setScreenRecordEnabled(const QString &fieldName, bool enable, bool input);

    // Dialogs and menus
    void setFormOpts(const QString &type, bool value, int context);
    void setFormOpts(const QString &type, const QString &attribute, int value);
    void setEvent(const QString &event, const QString &attribute, const QString &id);
    void waitForEvent();
    void batchEventConsumed();
    void checkFglformState();
    void createActionMenu();
    void setIconForCommand(const QString &text);
    void createMenu(const QString &title, const QString &comment, const QString &style, const QString &image);
    void createMenuButton(int buttonId, const QString &text, const QString &desc, const QStringList &keys);
    void createMenuAction(int buttonId, const QString &text);
    void hideOption(const QString &name);
    void showOption(const QString &name);
    void nextOption(const QString &name, int context);
    void setKeyLabel(const QString &label, const QString &text);
    void createPrompt(const QString &text, int charMode, int fieldAttribute, const QString &style);
    void setWaitCursor();

    // Messages, program and outside programs
    void displayMessage(const QString &text);
    void displayError(const QString &text);
    void MsgBox(const QString &title, const QString &text, const QString &logo, const QString &buttons,
                const QString &defButton, int reply);
    void setProgramName(const QString &programName);
    void setEnv(const QString &name, const QString &env);
    void setOptions(const QString &type, const QString &value);
    void setRuninfo(int mode, const QString &cmd, int runCount, bool start);
    void openLocalFile(const QString &fileName);
    void openEmail(const QString &url);
    void openEmailWithAttach(const QString &text);
    void openEmailWithTobit(const QString &text);

    // Replies and program state
    void sendDirect(const QString &cmd);
    void stopProtocolTimer();
    void programFatalError(const QString &title, const QString &text);

private:
    template<typename... Args>
    void record(const char *slot, const Args &...args)
    {
        QStringList parts;
        (parts.append(format(args)), ...);
        const QString line = QString::fromLatin1(slot) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
                             QLatin1Char(')');
        QMutexLocker locker(&m_mutex);
        m_calls.append(line);
    }

    mutable QMutex m_mutex;
    QStringList m_calls;
    std::atomic<int> m_windowCount{0};
};
