#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// A loopback HTTP server for tests (tests/servers/http_recorder.py, or another script of that folder that
// records in the same format, such as ai_gateway.py) that records every request. Started with the
// arguments of the script (e.g. {"--status", "500"} or {"--hang"}), stopped by pid when the object goes
// away.
class HttpRecorder
{
public:
    struct Request
    {
        QString method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The first header of that name, compared without case; empty when there is none.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    explicit HttpRecorder(const QString &serverScript = QStringLiteral("http_recorder.py"))
        : m_script(serverScript)
    {
    }
    ~HttpRecorder();
    HttpRecorder(const HttpRecorder &) = delete;
    HttpRecorder &operator=(const HttpRecorder &) = delete;

    // Starts the server; scriptLines ("path status body") are written to a file passed with --script.
    // False (see errorString) when it did not come up.
    bool start(const QStringList &arguments = {}, const QStringList &scriptLines = {});
    // Stops the server; its port is free again afterwards. Recorded requests stay readable.
    void stop();

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path.
    QUrl url(const QString &path = QStringLiteral("/")) const;
    QString errorString() const { return m_error; }

    // Every request recorded so far, in arrival order.
    QList<Request> requests() const;
    // Spins the event loop until at least count requests were recorded; false after timeoutMs.
    bool waitForRequests(int count, int timeoutMs = 10000) const;

private:
    QString m_script;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
