/*
 * Makes request ids; Id128 leaves out the UUID's braces and hyphens.
 */
#include "assist/ai/airequestid.h"

#include <QUuid>

QString newAiRequestId()
{
    return QStringLiteral("nyx5-") + QUuid::createUuid().toString(QUuid::Id128);
}
