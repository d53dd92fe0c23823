#pragma once

#include <QDomDocument>
#include <QHash>
#include <QObject>
#include <QString>

#include "screen/config/configdocumenthost.h"

#include <array>

// The configuration documents the server hands one program: style, tool bar, action defaults, start
// menu and form colours. Documents arrive as text and are parsed here, on the GUI thread. A new
// document of a kind replaces the stored one; the action documents fill three slots (the first goes to
// every window created afterwards). Style, action and colour documents that do not parse ask the
// host for the "Protocol Error" box and are kept as far as they were read.
class ProgramDocuments : public QObject
{
    Q_OBJECT

public:
    static constexpr int actionSlotCount = 3;

    explicit ProgramDocuments(ConfigDocumentHost *host, QObject *parent = nullptr);

    QDomDocument styleDocument() const { return m_style; }
    QDomDocument toolBarDocument() const { return m_toolBar; }
    // Slot 1..3; slot 1 is the one new windows get.
    QDomDocument actionDocument(int slot) const;
    QDomDocument startMenuDocument() const { return m_startMenu; }
    // The colour the colour document gives the form name, empty when none.
    QString formColor(const QString &formName) const { return m_formColors.value(formName); }

    // The stored start menu for the next real window, which consumes it.
    QDomDocument takeStartMenuDocument();

    // Shows the strip of every form whose name has a colour; also when the interaction loop arms a form.
    void applyFormColors() const;
    void applyFormColor(ConfigDocumentForm *form) const;

    // The box asked for when a document does not parse.
    static MessageBoxRequest protocolErrorBox(const QString &parserMessage, int line, int column,
                                              const QString &documentText);

public Q_SLOTS:
    void handleXMLStyles(const QString &xmlFileString);
    void handleXMLToolBar(const QString &xmlFileString);
    void handleXMLActions(const QString &xmlFileString);
    void handleXMLColors(const QString &xmlFile);
    void handleXMLStartMenu(const QString &xmlFileString);
    // Reads a style document from a file (UTF-8) and hands it to handleXMLStyles; an unreadable file is
    // warned about and ends in the error box for the empty text.
    void setStylesheetFile(const QString &stylesheetFile);

private:
    QDomDocument parseReporting(const QString &text);
    static QDomDocument parseSilently(const QString &text);

    ConfigDocumentHost *m_host = nullptr;
    QDomDocument m_style;
    QDomDocument m_toolBar;
    std::array<QDomDocument, actionSlotCount> m_actions;
    int m_actionDocumentsReceived = 0;
    QDomDocument m_startMenu;
    QHash<QString, QString> m_formColors;
};
