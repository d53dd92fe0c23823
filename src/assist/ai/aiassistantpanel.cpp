/*
 * Hosts the assistant web page and links it with the ERP tools, the AI gateway and the help chat.
 * Commands arrive from the page as JSON text through the bridge and are routed by mode; results go
 * back as script calls. In assistant mode a tool answer becomes a card or feeds a briefing that
 * the gateway then writes. In help mode one question at a time runs against the help client. Late
 * replies are sorted out by m_gatewayRequest and m_helpToken, and onLoadFinished() sends the state
 * that was set before the page had loaded.
 */
#include "assist/ai/aiassistantpanel.h"

#include "assist/ai/aianswercard.h"
#include "assist/ai/aiassistantpage.h"
#include "assist/ai/aiclient.h"
#include "assist/ai/aicontext.h"
#include "assist/ai/aigatewayclient.h"
#include "assist/ai/aipagebridge.h"
#include "assist/ai/aipagecolours.h"
#include "assist/ai/airequestid.h"
#include "assist/assistcontroller.h"
#include "assist/helpchat/hilfechatclient.h"
#include "documents/browser/webviewclip.h"
#include "protocol/seams/screenhandlerlist.h"
#include "appearance/theme/thememanager.h"

#include <QColor>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <cstdio>

using namespace NYX::Ai;

namespace {

const char noSessionText[] = "Keine aktive Sitzung — bitte ein Modul öffnen.";
const char noCustomerNumberText[] = "Bitte eine Kundennummer im Feld eingeben (z. B. AS1).";
const char noCustomerInFormText[] = "Kein Kunde im Formular erkannt.";
const char questionBusyText[] = "… denke nach und frage die ERP-Daten ab";
const char collectingText[] = "… sammle Kundendaten";
const char analysingText[] = "… erstelle Analyse";

// Produces JSON that can stand directly as an argument in a script call; a text comes out quoted,
// with its own quotes and line breaks escaped.
QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A single value as a JSON literal: the one element of a compact array.
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

} // namespace

// Signals are connected before load() starts at the end, so neither loadFinished nor an early page
// command is missed.
AiAssistantPanel::AiAssistantPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AiAssistantPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_view = new QWebEngineView(this);
    m_view->setPage(new AiAssistantPage(m_view));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // Below a ratio of 1 the view sits inside a WebViewClip, which takes its place in the layout;
    // onLoadFinished() shrinks the page content to match.
    if (devicePixelRatioF() < 1.0) {
        auto *clip = new WebViewClip(this);
        clip->setView(m_view);
        m_view->setParent(clip);
        clip->setFocusProxy(m_view);
        layout->addWidget(clip);
    } else {
        layout->addWidget(m_view);
    }
    connect(m_view, &QWebEngineView::loadFinished, this, &AiAssistantPanel::onLoadFinished);
    auto *bridge = new AiPageBridge(m_view->page());
    connect(bridge, &AiPageBridge::commandReceived, this, &AiAssistantPanel::onPageCommand);

    m_toolClient = new AiClient(this);
    connect(m_toolClient, &AiClient::answerReady, this, &AiAssistantPanel::onAnswer);

    m_gatewayClient = new AiGatewayClient(this);
    connect(m_gatewayClient, &AiGatewayClient::briefingReady, this,
            [this](int number, const QJsonObject &briefing) {
                // The number filter drops signals of a request that a newer question or briefing
                // has replaced.
                if (isCurrentGatewayRequest(number))
                    onBriefingReady(briefing);
            });
    connect(m_gatewayClient, &AiGatewayClient::briefingError, this,
            [this](int number, const QString &message) {
                if (isCurrentGatewayRequest(number))
                    onBriefingError(message);
            });
    connect(m_gatewayClient, &AiGatewayClient::progress, this, [this](int number, const QString &message) {
        if (isCurrentGatewayRequest(number))
            setBusy(message);
    });

    m_helpClient = new HilfeChatClient(this);
    connect(m_helpClient, &HilfeChatClient::progress, this, &AiAssistantPanel::onHelpProgress);
    connect(m_helpClient, &HilfeChatClient::answerReady, this, &AiAssistantPanel::onHelpAnswer);
    connect(m_helpClient, &HilfeChatClient::answerError, this, &AiAssistantPanel::onHelpError);

    if (ThemeManager *theme = ThemeManager::instance()) {
        // Before the page has loaded, its script functions do not exist yet; onLoadFinished()
        // applies the theme in that case.
        connect(theme, &ThemeManager::themeChanged, this, [this] {
            if (m_pageLoaded)
                applyTheme();
        });
    }
    m_view->load(AiAssistantPage::documentUrl());
}

AiAssistantPanel::~AiAssistantPanel() = default;

// --- Page bridge ------------------------------------------------------------------------------------

void AiAssistantPanel::runScript(const QString &script)
{
    if (!m_view || !m_view->page())
        return;
    emit scriptSent(script);
    m_view->page()->runJavaScript(script);
}

// Calls a page function with one JSON argument, such as aiHelpError({"message":"x"}). Both
// placeholders are filled in a single arg() call, so a "%1" inside the data is not replaced.
void AiAssistantPanel::runScript(const char *function, const QJsonValue &argument)
{
    runScript(QStringLiteral("%1(%2)").arg(QLatin1String(function), compact(argument)));
}

void AiAssistantPanel::onLoadFinished(bool ok)
{
    if (!ok)
        return;
    // From here on scripts can reach the page. A failed load returns before this, so a waiting
    // context stays stored.
    m_pageLoaded = true;
    const qreal ratio = m_view->devicePixelRatioF();
    // At a ratio of 0.8 the #wrap element gets 80 % of the viewport's width and height.
    // QString::number() writes a decimal point in every locale, as CSS needs.
    if (ratio < 1.0) {
        runScript(
            QStringLiteral("document.head.insertAdjacentHTML('beforeend', '<style>html,body{overflow:hidden}"
                           "#wrap{width:calc(100vw * %1);height:calc(100vh * %1)}</style>')")
                .arg(QString::number(ratio, 'g', QLocale::FloatingPointShortest)));
    }
    applyTheme();
    // Help mode sends the chat context. Outside it a waiting assistant context goes out once and
    // is cleared, so that another load does not send it again.
    if (m_helpMode) {
        runScript("aiHelpReset", m_helpContext);
    } else if (!m_pendingContext.isEmpty()) {
        runScript("aiSetContext", m_pendingContext);
        m_pendingContext = {};
    }
}

void AiAssistantPanel::applyTheme()
{
    const QJsonObject colours = assistantPageColours();
    if (m_view && m_view->page())
        m_view->page()->setBackgroundColor(QColor(colours.value(QLatin1String("bg")).toString()));
    runScript("aiSetTheme", colours);
}

void AiAssistantPanel::setBusy(const QString &label)
{
    if (label.isEmpty())
        runScript(QStringLiteral("aiSetBusy(true)"));
    else
        runScript(QStringLiteral("aiSetBusy(true,%1)").arg(compact(label)));
}

void AiAssistantPanel::showAnswer(const QJsonObject &answer)
{
    runScript("aiShowAnswer", answer);
}

void AiAssistantPanel::showError(const QString &message)
{
    showAnswer({{QStringLiteral("error"), message}});
}

// Text that is not a JSON object is dropped and just its length logged, which keeps a user's
// question out of the log. In help mode aiHelpError then releases the chat, unless a question is
// already running, whose own reply ends the wait.
void AiAssistantPanel::onPageCommand(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        std::fprintf(stderr, ">>> AiAssistantPanel: unreadable page command (%lld characters)\n",
                     static_cast<long long>(text.size()));
        // A help question that cannot be read must not leave the chat waiting for good.
        if (m_helpMode && m_pendingQuestion.isEmpty())
            runScript("aiHelpError", QJsonObject{});
        return;
    }
    dispatchPageCommand(document.object());
}

// Help mode sends every command to handleHelpCommand(), which ignores tool and ask. Outside it,
// help.rate is the one help command still accepted; unknown kinds do nothing.
void AiAssistantPanel::dispatchPageCommand(const QJsonObject &command)
{
    const QString kind = command.value(QLatin1String("kind")).toString();
    if (m_helpMode) {
        handleHelpCommand(command);
    } else if (kind.startsWith(QLatin1String("help."))) {
        if (kind == QLatin1String("help.rate"))
            handleHelpCommand(command);
    } else if (kind == QLatin1String("tool")) {
        handleToolCommand(command);
    } else if (kind == QLatin1String("ask")) {
        handleQuestion(command);
    }
}

// --- Assistant mode ---------------------------------------------------------------------------------

void AiAssistantPanel::setContextSource(QObject *screenHandler)
{
    m_contextSource = screenHandler;
    QJsonObject context = buildAiContext(assistController(screenHandler), newAiRequestId());
    context.insert(QStringLiteral("actions"), quickActions());
    if (m_pageLoaded)
        runScript("aiSetContext", context);
    else
        m_pendingContext = context;
}

// Prefers the stored context source and falls back to the last entry of ScreenHandlerList. The
// result may be null, so callers test it before use.
AssistController *AiAssistantPanel::workingController() const
{
    if (AssistController *source = assistController(m_contextSource.data()))
        return source;
    return assistController(ScreenHandlerList::last());
}

// A briefing request leaves early, because it gathers its own customer. For customer.get the
// number in the form wins over the typed argument: with AS1 in the form and AS2 typed, AS1 is
// fetched. Other tools go out with empty type and key.
void AiAssistantPanel::handleToolCommand(const QJsonObject &command)
{
    const QString tool = command.value(QLatin1String("tool")).toString();
    const QString arg = command.value(QLatin1String("arg")).toString().trimmed();
    if (tool == QLatin1String("ai.briefing")) {
        if (AssistController *controller = workingController())
            requestBriefing(controller);
        else
            showError(QString::fromUtf8(noSessionText));
        return;
    }
    QString objectType;
    QString objectKey;
    if (tool == QLatin1String("customer.get")) {
        objectType = QStringLiteral("customer");
        // Built just to read nr_kunde and then thrown away, so the request id is a fixed text. It
        // uses the context source alone, not the fallback screen, so the number of some other form
        // is not taken.
        const QJsonObject sourceContext =
            buildAiContext(assistController(m_contextSource.data()), QStringLiteral("x"));
        objectKey = sourceContext.value(QLatin1String("object_keys"))
                        .toObject()
                        .value(QLatin1String("nr_kunde"))
                        .toString();
        if (objectKey.isEmpty())
            objectKey = arg;
        if (objectKey.isEmpty()) {
            showError(QString::fromUtf8(noCustomerNumberText));
            return;
        }
    }
    AssistController *controller = workingController();
    if (!controller) {
        showError(QString::fromUtf8(noSessionText));
        return;
    }
    // Set before dispatch(), so an answer delivered during the call is not covered by the busy
    // state.
    setBusy(QString());
    m_toolClient->dispatch(controller->controllerObject(), tool, objectType, objectKey,
                           controllerCompany(controller), controller->database(), newAiRequestId());
}

// Questions and briefings share one number, so whichever started last wins and the other's replies
// are ignored.
bool AiAssistantPanel::isCurrentGatewayRequest(int number) const
{
    return number == m_gatewayRequest;
}

void AiAssistantPanel::handleQuestion(const QJsonObject &command)
{
    const QString text = command.value(QLatin1String("text")).toString().trimmed();
    if (text.isEmpty())
        return;
    AssistController *controller = workingController();
    if (!controller) {
        showError(QString::fromUtf8(noSessionText));
        return;
    }
    const QJsonObject context = buildAiContext(controller, newAiRequestId());
    setBusy(QString::fromUtf8(questionBusyText));
    m_gatewayRequest = m_gatewayClient->ask(context, text);
}

// First stage of a briefing: resets the collected results, takes the customer number from the form
// and fetches that customer. onAnswer() starts the second stage at the gateway.
void AiAssistantPanel::requestBriefing(AssistController *controller)
{
    m_contextSource = controller ? controller->controllerObject() : nullptr;
    m_pendingBriefing.clear();
    m_briefingResults = {};
    m_briefingContext = buildAiContext(controller, newAiRequestId());
    const QString customer = m_briefingContext.value(QLatin1String("object_keys"))
                                 .toObject()
                                 .value(QLatin1String("nr_kunde"))
                                 .toString();
    if (customer.isEmpty()) {
        showError(QString::fromUtf8(noCustomerInFormText));
        return;
    }
    setBusy(QString::fromUtf8(collectingText));
    const QString requestId = newAiRequestId();
    // Registered before dispatch(), because onAnswer() would take an unregistered id for a plain
    // tool answer.
    m_pendingBriefing.insert(requestId);
    m_toolClient->dispatch(controller->controllerObject(), QStringLiteral("customer.get"),
                           QStringLiteral("customer"), customer, controllerCompany(controller),
                           controller->database(), requestId);
}

void AiAssistantPanel::onAnswer(const QString &requestId, const QJsonObject &envelope)
{
    // remove() both tests and consumes the id: false means an ordinary tool call, whose answer
    // becomes a card.
    if (!m_pendingBriefing.remove(requestId)) {
        showAnswer(buildAnswerCard(envelope));
        return;
    }
    m_briefingResults.append(
        QJsonObject{{QStringLiteral("tool"), envelope.value(QLatin1String("tool")).toString()},
                    {QStringLiteral("envelope"), envelope}});
    // The gateway is asked once no id is outstanding; a failed envelope counts as an answer too
    // and is passed on with the rest.
    if (m_pendingBriefing.isEmpty()) {
        setBusy(QString::fromUtf8(analysingText));
        m_gatewayRequest = m_gatewayClient->requestBriefing(m_briefingContext, m_briefingResults);
    }
}

void AiAssistantPanel::onBriefingReady(const QJsonObject &briefing)
{
    runScript("aiShowBriefing", briefing);
}

void AiAssistantPanel::onBriefingError(const QString &message)
{
    showError(message);
}

// --- Help-chat mode ---------------------------------------------------------------------------------

void AiAssistantPanel::setHelpContext(QObject *source, const QJsonObject &helpContext)
{
    // Worked out before the members below are overwritten. In help mode the same source and form
    // key keep the running conversation; anything else starts a new one.
    const bool sameForm = m_helpMode && source && m_helpSource && m_helpSource == source &&
                          helpFormKey(helpContext) == helpFormKey(m_helpContext);
    // Connects just when the source changes, so repeated calls for one source do not stack up
    // reset handlers; the old source is disconnected first.
    if (source && m_helpSource != source) {
        if (m_helpSource)
            disconnect(m_helpSource, &QObject::destroyed, this, nullptr);
        connect(source, &QObject::destroyed, this, [this] {
            if (m_helpMode)
                resetHelpChat();
        });
    }
    m_helpMode = true;
    m_helpSource = source;
    m_helpContext = helpContext;
    if (sameForm)
        runScript("aiHelpContext", m_helpContext);
    else
        resetHelpChat();
}

// Changes the stored context alone, so the address goes along with the next question; a context
// whose "taste" is not F10 stays untouched.
void AiAssistantPanel::setHelpDocument(const QString &address)
{
    if (m_helpMode && m_helpContext.value(QLatin1String("taste")).toString() == QLatin1String("F10"))
        m_helpContext.insert(QStringLiteral("doku"), address);
}

void AiAssistantPanel::resetHelpChat()
{
    // Raised before abort(), so anything the client still reports for the old question carries an
    // outdated token and is dropped.
    ++m_helpToken;
    m_helpClient->abort();
    m_history = {};
    m_pendingQuestion.clear();
    if (m_pageLoaded)
        runScript("aiHelpReset", m_helpContext);
}

void AiAssistantPanel::handleHelpCommand(const QJsonObject &command)
{
    const QString kind = command.value(QLatin1String("kind")).toString();
    if (kind == QLatin1String("help.ask")) {
        const QString text = command.value(QLatin1String("text")).toString().trimmed();
        // m_pendingQuestion doubles as the lock: a further question is ignored until an answer, an
        // error or a reset clears it.
        if (text.isEmpty() || !m_pendingQuestion.isEmpty())
            return;
        m_pendingQuestion = text;
        m_helpClient->ask(m_helpContext, m_history, text, m_helpToken);
    } else if (kind == QLatin1String("help.rate")) {
        m_helpClient->rate(command.value(QLatin1String("antwort_id")).toString(),
                           command.value(QLatin1String("daumen")).toString() == QLatin1String("hoch"),
                           command.value(QLatin1String("kommentar")).toString());
    } else if (kind == QLatin1String("help.source")) {
        // A missing or non-numeric value gives 0 and is refused like a negative one, so page
        // numbers start at 1.
        const int number = command.value(QLatin1String("nr")).toInt(0);
        if (number <= 0)
            return;
        emit helpPageRequested(HilfeChatClient::pageUrl(m_helpContext.value(QLatin1String("lang")).toString(),
                                                        number,
                                                        command.value(QLatin1String("anker")).toString()));
    } else if (kind == QLatin1String("help.close")) {
        emit closeRequested();
    }
}

void AiAssistantPanel::onHelpProgress(int token, const QString &message)
{
    if (token == m_helpToken && m_helpMode)
        runScript("aiHelpBusy", QJsonObject{{QStringLiteral("message"), message}});
}

void AiAssistantPanel::onHelpAnswer(int token, const QJsonObject &done)
{
    if (token != m_helpToken || !m_helpMode)
        return;
    // Must run before m_pendingQuestion is cleared, as the question text is taken from it.
    m_history.append(
        QJsonObject{{QStringLiteral("frage"), m_pendingQuestion},
                    {QStringLiteral("antwort"), done.value(QLatin1String("antwort")).toString()}});
    while (m_history.size() > maxHelpHistory)
        m_history.removeFirst();
    m_pendingQuestion.clear();
    runScript("aiHelpAnswer", done);
}

void AiAssistantPanel::onHelpError(int token, const QString &message)
{
    if (token != m_helpToken || !m_helpMode)
        return;
    // Frees the chat for the next question; the failed one does not enter the history.
    m_pendingQuestion.clear();
    runScript("aiHelpError", QJsonObject{{QStringLiteral("message"), message}});
}
