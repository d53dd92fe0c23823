#pragma once

#include "protocol/xml/xmltree.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

// A stand-in for the screen controller of one program with the slots the dispatcher calls by name, each
// logged as one line "slot(arg, ...)" (texts in double quotes, numbers as they are). The document text
// handed to parseXmlFile is logged as its root's tag name and its number of child elements. Queued calls
// must be delivered (process events) before the log is read.
class DispatchController : public QObject
{
    Q_OBJECT

public:
    explicit DispatchController(QObject *parent = nullptr);

    QStringList calls() const;
    // The texts handed to parseXmlFile, in order.
    QStringList documentTexts() const;
    void clear();

    void setFirmaAndDatabase(const QString &firma, const QString &database);

    Q_INVOKABLE QString programName() const;
    Q_INVOKABLE QString firma() const;
    Q_INVOKABLE QString database() const;

    static QString quoted(const QString &text);

signals:
    void fglFormResponse(const QString &reply);

public slots:
    void stopProtocolTimer();
    void setProgramName(const QString &programName);
    void setEnv(const QString &name, const QString &env);
    void handleXMLStyles(const QString &xml);
    void handleXMLToolBar(const QString &xml);
    void handleXMLActions(const QString &xml);
    void handleXMLColors(const QString &xml);
    void handleXMLStartMenu(const QString &xml);
    void clearmenuCommands();
    void parseXmlFile(const QString &documentText);
    void createWindow(const QString &windowTitle, const QString &style, int x, int y, int h, int w,
                      const QString &source, const QString &id);
    void fileBrowser(const QString &function, const QString &defPath, const QString &fileNames,
                     const QString &fileTypes, const QString &caption);
    void MsgBox(const QString &title, const QString &text, const QString &logo, const QString &buttons,
                const QString &defButton, int reply);
    void sendDirect(const QString &cmd);
    void displayMessage(const QString &text);

private:
    void record(const QString &line);

    mutable QMutex m_mutex;
    QStringList m_calls;
    QStringList m_documentTexts;
    QString m_programName;
    QString m_firma;
    QString m_database;
};
