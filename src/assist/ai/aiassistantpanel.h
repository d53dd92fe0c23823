#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

class AiClient;
class AiGatewayClient;
class HilfeChatClient;
class QWebEngineView;
class AssistController;

// The assistant side panel: the assistant page in a web view, joined to the program it serves. The panel
// calls the page's functions with the context, the theme, busy states and answers; the page hands back
// what the user does as JSON commands over its web channel (`AiPageBridge`). In assistant mode the panel
// runs tools of the 4GL application and asks the AI gateway; given a help context it becomes, for good,
// the help chat beside a help browser. GUI thread.
class AiAssistantPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxHelpHistory = 10;

    explicit AiAssistantPanel(QWidget *parent = nullptr);
    ~AiAssistantPanel() override;

    // The screen controller whose current form the assistant talks about (weak; null allowed). Sends a
    // fresh context with the quick actions to the page, or keeps it until the page has loaded.
    void setContextSource(QObject *screenHandler);
    QObject *contextSource() const { return m_contextSource.data(); }

    // Switches to the help chat for the help context; the same source and form go on with the
    // conversation, anything else starts afresh.
    void setHelpContext(QObject *source, const QJsonObject &helpContext);
    // The documentation page being read, for help opened on a document.
    void setHelpDocument(const QString &address);
    void resetHelpChat();

    // Fetches the form's customer and has the gateway write an analysis of it.
    void requestBriefing(AssistController *controller);

    QWebEngineView *view() const { return m_view; }
    bool isPageLoaded() const { return m_pageLoaded; }
    bool isHelpMode() const { return m_helpMode; }
    QJsonObject helpContext() const { return m_helpContext; }
    QJsonArray helpHistory() const { return m_history; }
    int helpToken() const { return m_helpToken; }

public slots:
    void onLoadFinished(bool ok);
    // One command of the page, as the JSON text it sent.
    void onPageCommand(const QString &text);
    void onAnswer(const QString &requestId, const QJsonObject &envelope);
    void onBriefingReady(const QJsonObject &briefing);
    void onBriefingError(const QString &message);
    void onHelpAnswer(int token, const QJsonObject &done);
    void onHelpError(int token, const QString &message);

signals:
    void closeRequested();
    void helpPageRequested(const QUrl &url);
    // Every script handed to the page, in order.
    void scriptSent(const QString &script);

private:
    void runScript(const QString &script);
    void runScript(const char *function, const QJsonValue &argument);
    void setBusy(const QString &label);
    void showAnswer(const QJsonObject &answer);
    void showError(const QString &message);
    void applyTheme();
    void dispatchPageCommand(const QJsonObject &command);
    void handleToolCommand(const QJsonObject &command);
    void handleQuestion(const QJsonObject &command);
    void handleHelpCommand(const QJsonObject &command);
    void onHelpProgress(int token, const QString &message);
    bool isCurrentGatewayRequest(int number) const;
    AssistController *workingController() const;

    QWebEngineView *m_view = nullptr;
    QPointer<QObject> m_contextSource;
    AiClient *m_toolClient = nullptr;
    AiGatewayClient *m_gatewayClient = nullptr;
    HilfeChatClient *m_helpClient = nullptr;
    bool m_pageLoaded = false;
    QJsonObject m_pendingContext;
    QSet<QString> m_pendingBriefing;
    QJsonObject m_briefingContext;
    QJsonArray m_briefingResults;
    int m_gatewayRequest = 0;

    bool m_helpMode = false;
    QJsonObject m_helpContext;
    QPointer<QObject> m_helpSource;
    QJsonArray m_history;
    QString m_pendingQuestion;
    int m_helpToken = 0;
};
