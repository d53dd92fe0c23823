#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The configuration file of the remote-support tool (RustDesk, TOML): only the four keys of its
// "[options]" section that point the tool at the maker's own server are written; every other line
// stays as it was. No widgets.
class RemoteSupportConfig
{
public:
    using Option = QPair<QString, QString>; // key, value as written (a TOML literal string)

    // The options for a rendezvous host and relay key, in the order they are written:
    // custom-rendezvous-server, relay-server (empty), api-server (empty), key.
    static QList<Option> remoteSupportOptions(const QString &server, const QString &key);

    // Whether a value can be written as TOML literal strings (not empty, no quote, no line break).
    static bool isUsableValue(const QString &value);

    // The tool's configuration files: "rustdesk/RustDesk2.toml" in the user's configuration folder
    // ($XDG_CONFIG_HOME, else ~/.config).
    static QStringList remoteSupportConfigPaths();

    // The content with the options merged into its "[options]" section: an option line already there
    // is replaced in place (a repeated one dropped), a missing one added at the section's end; without
    // such a section one is added at the end.
    static QString setTomlOption(const QString &content, const QList<Option> &options);

    // Writes the options into every configuration file (atomically, each file replaced only once the
    // whole new one is written). True when at least one was written; otherwise *error tells why.
    static bool configureRemoteSupportTool(const QList<Option> &options, QString *error);

    RemoteSupportConfig() = delete;
};
