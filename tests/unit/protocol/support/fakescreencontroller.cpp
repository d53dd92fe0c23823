/*
 * Records each slot call as one line of text in m_calls, in the order of arrival, and does nothing
 * else with it. messages() later reads the displayed texts back out of those lines, so it depends
 * on the exact wording that displayMessage writes.
 */
#include "fakescreencontroller.h"

FakeScreenController::FakeScreenController(int id, int pid, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_pid(pid)
{
}

QStringList FakeScreenController::messages() const
{
    QStringList texts;
    const QLatin1String prefix("displayMessage(");
    for (const QString &call : m_calls) {
        if (call.startsWith(prefix)) {
            // For "displayMessage(hello)" the prefix has 15 of the 21 characters, so 21 - 15 - 1 =
            // 5 characters are taken from position 15: "hello", without the closing bracket.
            texts.append(call.mid(prefix.size(), call.size() - prefix.size() - 1));
        }
    }
    return texts;
}

void FakeScreenController::setIdentity(const QString &programName, const QString &firma,
                                       const QString &database)
{
    m_programName = programName;
    m_firma = firma;
    m_database = database;
}

void FakeScreenController::stopProtocolTimer()
{
    m_calls.append(QStringLiteral("stopProtocolTimer()"));
}

void FakeScreenController::displayMessage(const QString &text)
{
    m_calls.append(QStringLiteral("displayMessage(%1)").arg(text));
}

void FakeScreenController::displayError(const QString &text)
{
    m_calls.append(QStringLiteral("displayError(%1)").arg(text));
}

void FakeScreenController::setEnv(const QString &name, const QString &value)
{
    // Both arguments go in with one arg call, so a "%2" inside the name is not replaced by the
    // value.
    m_calls.append(QStringLiteral("setEnv(%1, %2)").arg(name, value));
}

void FakeScreenController::setFormOpts(const QString &type, bool value, int context)
{
    m_calls.append(QStringLiteral("setFormOpts(%1, %2, %3)").arg(type).arg(value).arg(context));
}

void FakeScreenController::setFormOpts(const QString &type, const QString &attribute, int value)
{
    // Both overloads record the same name; only the second argument, 1 or 0 there and a text here,
    // tells their lines apart.
    m_calls.append(QStringLiteral("setFormOpts(%1, %2, %3)").arg(type, attribute).arg(value));
}

void FakeScreenController::createActionMenu()
{
    m_calls.append(QStringLiteral("createActionMenu()"));
}

void FakeScreenController::setFieldEnabled(const QString &fieldName, bool enable, bool focus, int attr)
{
    m_calls.append(
        QStringLiteral("setFieldEnabled(%1, %2, %3, %4)").arg(fieldName).arg(enable).arg(focus).arg(attr));
}

void FakeScreenController::setFieldOrder(const QStringList &fields)
{
    // The names are joined without a space, so a and b give "setFieldOrder(a,b)".
    m_calls.append(QStringLiteral("setFieldOrder(%1)").arg(fields.join(QLatin1Char(','))));
}

void FakeScreenController::setFieldFocus()
{
    m_calls.append(QStringLiteral("setFieldFocus()"));
}

void FakeScreenController::checkFglformState()
{
    m_calls.append(QStringLiteral("checkFglformState()"));
}
