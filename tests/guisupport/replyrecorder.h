#pragma once

#include <QObject>
#include <QStringList>

// The connection of one program as a direct reply target of its screen controller: it records what the
// client sent.
class ReplyRecorder : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QStringList replies;

public Q_SLOTS:
    void fglFormResponse(const QString &reply) { replies.append(reply); }
};
