#pragma once

#include <QString>
#include <QStringList>

class DispatchHost;
class QObject;

// One frontcall being served: its module, function name and parameters, the values it hands back and the
// reply switch (the EXPECT value). Lives for one FRONTCALL element only.
class FrontcallCall
{
public:
    FrontcallCall(DispatchHost &host, const QString &module, const QString &name,
                  const QStringList &parameters, int expect);

    const QString &module() const { return m_module; }
    const QString &name() const { return m_name; }

    // Parameters by position, the first at 0. A position at or beyond the end reads as the empty text, or
    // as 0 when read as a number (as is a text that is no number).
    int parameterCount() const { return int(m_parameters.size()); }
    QString parameter(int position) const;
    int intParameter(int position) const;
    const QStringList &parameters() const { return m_parameters; }

    // The values sent back, in order.
    void addResult(const QString &value) { m_results.append(value); }
    const QStringList &results() const { return m_results; }

    // Above 0 when the program asked for a reply. A function whose reply the screen controller sends
    // itself clears it, so that the dispatcher sends none.
    int replySwitch() const { return m_replySwitch; }
    void answeredByController() { m_replySwitch = 0; }

    DispatchHost &host() const { return m_host; }
    QObject *controller() const;

private:
    DispatchHost &m_host;
    QString m_module;
    QString m_name;
    QStringList m_parameters;
    QStringList m_results;
    int m_replySwitch = 0;
};
