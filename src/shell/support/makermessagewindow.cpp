/*
 * Sends one typed message over a chain of addresses without blocking the window. A click builds
 * the form body and the address list once, locks the input and posts to the first address. A
 * finished reply is either accepted, which starts the shared pause and closes the window, or the
 * index moves on and the same body goes to the next address. After the last address fails, the
 * input is unlocked with its text.
 */
#include "shell/support/makermessagewindow.h"

#include "core/incident/deploymentsettings.h"
#include "core/incident/intakenetworkmanager.h"
#include "core/net/httpstatus.h"
#include "shell/support/makermessagegate.h"
#include "widgets/actions/action.h"
#include "widgets/dialog/dialog.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const QString noticeTitle = QStringLiteral("KORVEL");
const QString waitText = QStringLiteral("Please wait 5 minutes until you send a message again");
const QString sentText = QStringLiteral("Message has been send to KORVEL.");
const QString unreachableText = QStringLiteral("Unable to send message - servers unreachable.");
const QString acceptedAnswer = QStringLiteral("true");

} // namespace

MakerMessageWindow::MakerMessageWindow(MakerMessageGate *gate)
    : QWidget(nullptr)
    , m_gate(gate)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    m_editor = new QPlainTextEdit(this);
    m_editor->setMinimumWidth(minimumEditorWidth);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &MakerMessageWindow::korvelMessageChanged);
    m_sendButton = new QPushButton(tr("&Send"), this);
    connect(m_sendButton, &QPushButton::clicked, this, &MakerMessageWindow::sendMessageToKorvel);
    layout->addWidget(m_editor);
    layout->addWidget(new QLabel(tr("Maximum: 500 Characters."), this));
    layout->addWidget(m_sendButton, 0, Qt::AlignRight);
}

QByteArray MakerMessageWindow::formBody(const QString &message, const QString &email)
{
    // Percent-encoding keeps a typed "&" or "=" from splitting the form: the message "a&b=c" goes
    // out as "msg=a%26b%3Dc".
    return QByteArrayLiteral("msg=") + QUrl::toPercentEncoding(message) + QByteArrayLiteral("&email=") +
           QUrl::toPercentEncoding(email);
}

QString MakerMessageWindow::contactEmail()
{
    const QSettings store(QStringLiteral("general"), QString());
    return store.value(QStringLiteral("email")).toString();
}

void MakerMessageWindow::korvelMessageChanged()
{
    // Counts UTF-16 units, so an emoji outside the basic plane uses up two of the 500.
    const int excess = int(m_editor->toPlainText().size()) - maximumLength;
    if (excess <= 0)
        return;
    // What was typed or pasted last stands just before the cursor: that is what goes.
    QTextCursor cursor = m_editor->textCursor();
    // With 490 characters and 20 more pasted, excess is 10: the last ten pasted characters before
    // the cursor go and the text behind it stays. The removal emits textChanged again, and that
    // nested call finds nothing in excess and returns.
    const int beforeCursor = qMin(excess, cursor.position());
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, beforeCursor);
    cursor.removeSelectedText();
    if (excess > beforeCursor) {
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excess - beforeCursor);
        cursor.removeSelectedText();
    }
}

void MakerMessageWindow::sendMessageToKorvel()
{
    // The slot is public, so the disabled button also marks a message on its way; a second call
    // must not reset the address index or body under it.
    if (!m_sendButton->isEnabled())
        return;
    if (m_gate && m_gate->isWaiting()) {
        showNotice(waitText, QStringLiteral("stop"), m_editor);
        return;
    }
    m_body = formBody(m_editor->toPlainText().trimmed(), contactEmail());
    m_baseUrls = NYX::DeploymentSettings::load().incidentIntakeBaseUrls();
    m_addressIndex = 0;
    if (m_baseUrls.isEmpty()) {
        showNotice(unreachableText, QStringLiteral("stop"), m_editor);
        return;
    }
    m_sendButton->setEnabled(false);
    m_editor->setReadOnly(true);
    postMessageCurrentUrl();
}

void MakerMessageWindow::postMessageCurrentUrl()
{
    if (m_addressIndex >= m_baseUrls.size())
        return;
    // The script name is appended as it stands, so a base address has to end with a slash.
    QNetworkRequest request(QUrl(m_baseUrls.at(m_addressIndex) + QLatin1String(scriptName)));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A silent server ends as a failed reply after 30 seconds without data, which lets the next
    // address have its turn.
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = NYX::intakeNetworkManager()->post(request, m_body);
    // Freed through the reply itself, so it also goes when the window was closed meanwhile; the
    // second connection is dropped with the window. The deletion waits for the event loop, so the
    // handler can still read the reply.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { readMessageReply(reply); });
}

void MakerMessageWindow::readMessageReply(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A success status alone is not enough: a web page answered with 200 counts as a failure,
    // since its text is not exactly "true".
    const bool accepted = reply->error() == QNetworkReply::NoError && NYX::isHttpSuccess(status) &&
                          QString::fromUtf8(reply->readAll()).trimmed() == acceptedAnswer;
    if (accepted) {
        if (m_gate)
            m_gate->startWait();
        // The window goes away with its message, so the notice stands on its own.
        showNotice(sentText, QStringLiteral("information"), nullptr);
        close();
        return;
    }
    // With two addresses, index 0 gives 1 < 2 and the second is tried; index 1 gives 2 < 2, so
    // sending has failed.
    if (m_addressIndex + 1 < m_baseUrls.size()) {
        std::fprintf(
            stderr,
            "register-nyx sendmessage: %ssendmessage.php failed (neterr=%d http=%d) -> trying next URL\n",
            m_baseUrls.at(m_addressIndex).toUtf8().constData(), int(reply->error()), status);
        std::fflush(stderr);
        ++m_addressIndex;
        postMessageCurrentUrl();
        return;
    }
    finishSending();
    showNotice(unreachableText, QStringLiteral("stop"), m_editor);
}

void MakerMessageWindow::finishSending()
{
    m_sendButton->setEnabled(true);
    m_editor->setReadOnly(false);
}

void MakerMessageWindow::showNotice(const QString &text, const QString &icon, QWidget *parent)
{
    auto *notice = new Dialog(noticeTitle, text, QString(), icon, parent, Qt::WindowStaysOnTopHint, true);
    QPalette palette = notice->palette();
    palette.setBrush(notice->backgroundRole(), QBrush(Qt::white));
    notice->setPalette(palette);
    notice->createButton(1, QStringLiteral("Ok"), QStringLiteral("Ok"), QStringLiteral("ok_gruen.png"));
    Action *ok = notice->getAction(QStringLiteral("OK"));
    ok->setShortcut(QKeySequence(Qt::Key_F12));
    connect(ok, &QAction::triggered, notice, &QWidget::close);
    notice->show();
    Q_EMIT noticeShown(notice);
}
