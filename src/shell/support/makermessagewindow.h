#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class MakerMessageGate;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;

// A window where the user types a short message to the maker. "&Send" posts it with the user's contact
// e-mail address as a form to "sendmessage.php" below the central intake base addresses, one after the
// other until one accepts it. The window closes once its message is accepted; when the message is
// refused (the pause after an accepted message) or every address failed, it stays open with its text.
// GUI thread.
class MakerMessageWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumLength = 500;
    static constexpr int minimumEditorWidth = 400;
    static constexpr int transferTimeoutMs = 30000;
    static constexpr char scriptName[] = "sendmessage.php";

    explicit MakerMessageWindow(MakerMessageGate *gate);

    QPlainTextEdit *editor() const { return m_editor; }
    QPushButton *sendButton() const { return m_sendButton; }

    // The form body: msg=...&email=... with both values percent-encoded.
    static QByteArray formBody(const QString &message, const QString &email);
    // The stored contact address (key "email" of the organisation "general"); empty when there is none.
    static QString contactEmail();

public Q_SLOTS:
    void korvelMessageChanged();
    void sendMessageToKorvel();

Q_SIGNALS:
    // A notice is up (tests look at it).
    void noticeShown(QWidget *notice);

private:
    void postMessageCurrentUrl();
    void readMessageReply(QNetworkReply *reply);
    void finishSending();
    void showNotice(const QString &text, const QString &icon, QWidget *parent);

    QPointer<MakerMessageGate> m_gate;
    QPlainTextEdit *m_editor = nullptr;
    QPushButton *m_sendButton = nullptr;
    QStringList m_baseUrls;
    int m_addressIndex = 0;
    QByteArray m_body;
};
