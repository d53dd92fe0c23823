#pragma once

#include "protocol/dispatch/frontcallfamily.h"
#include "protocol/dispatch/settingssync.h"

#include <QString>
#include <QStringList>

class DispatchHost;
class FrontcallCall;
class QObject;
class SettingsUploadState;

// "ui.nyx.action" and "ui.nyx.settingsonserver": the settings synchronisation with the server, the
// client version, the cells of the last drops and of the current table cell, the program's company and
// database (SETCONTEXT) and the VPN agent set-up, by the sub-action named in the first parameter.
// One per connection: the settings buffers live here and in the connection's SettingsUploadState.
class ActionFrontcalls : public FrontcallFamily
{
public:
    // Longest wait of the worker for a call on the GUI thread (company and database, form cells).
    static constexpr int guiCallTimeoutMs = 5000;
    static constexpr char clientVersion[] = "5.1.166";

    ActionFrontcalls(DispatchHost &host, SettingsUploadState &upload);

    void registerFunctions(FrontcallRegistry &registry) override;

    // The values of one sub-action with its frontcall's parameters.
    QStringList run(const FrontcallCall &call);

    SettingsSync &settings() { return m_settings; }

private:
    QString vpnSetup(const QString &managementUrl, const QString &setupKey);
    QStringList setContext(const QString &firma, const QString &database);
    // The cells the current form reports through the controller's invokable (at least count values,
    // padded with empty texts; the "no form" values when the GUI thread does not answer in time).
    QStringList formCells(const char *invokable, const QStringList &noForm);

    DispatchHost &m_host;
    SettingsSync m_settings;
};
