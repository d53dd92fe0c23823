/*
 * Merges a fixed set of options into the tool's TOML file, line by line and without a TOML parser,
 * so that foreign lines and comments pass through. The caller checks server and key, turns them
 * into quoted option values and hands these to the writing step, which reads the present file, has
 * the text merged and replaces the file. Merging works on strings alone and touches no file.
 */
#include "shell/support/remotesupportconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString optionsHeader = QStringLiteral("[options]");
const QString configFileName = QStringLiteral("rustdesk/RustDesk2.toml");

QString literal(const QString &value)
{
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

QString optionLine(const RemoteSupportConfig::Option &option)
{
    return option.first + QStringLiteral(" = ") + option.second;
}

void remember(QString &error, const QString &text)
{
    if (error.isEmpty())
        error = text;
}

} // namespace

QList<RemoteSupportConfig::Option> RemoteSupportConfig::remoteSupportOptions(const QString &server,
                                                                             const QString &key)
{
    return {{QStringLiteral("custom-rendezvous-server"), literal(server)},
            {QStringLiteral("relay-server"), literal(QString())},
            {QStringLiteral("api-server"), literal(QString())},
            {QStringLiteral("key"), literal(key)}};
}

bool RemoteSupportConfig::isUsableValue(const QString &value)
{
    // Values are quoted without escaping, and a TOML literal string has no escapes: a quote would
    // end it early, and a line break is not allowed in it.
    return !value.isEmpty() && !value.contains(QLatin1Char('\'')) && !value.contains(QLatin1Char('\n')) &&
           !value.contains(QLatin1Char('\r'));
}

QStringList RemoteSupportConfig::remoteSupportConfigPaths()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {QDir::cleanPath(folder + QLatin1Char('/') + configFileName)};
}

// Example: a section with the line key = 'a', merged with key 'b' and relay-server '', keeps its
// header, gets key = 'b' in the old place and relay-server = '' behind its last line.
QString RemoteSupportConfig::setTomlOption(const QString &content, const QList<Option> &options)
{
    // Splitting empty text would give one empty line, and a new file would then start with a blank
    // line.
    const QStringList lines = content.isEmpty() ? QStringList() : content.split(QLatin1Char('\n'));
    QStringList out;
    QSet<QString> written;
    bool insideOptions = false;
    bool seenOptions = false;

    const auto appendMissing = [&] {
        for (const Option &option : options) {
            if (!written.contains(option.first)) {
                out << optionLine(option);
                written.insert(option.first);
            }
        }
    };

    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // The next header ends the section, so missing options must go out before it; after it
            // they would belong to the other section.
            if (insideOptions)
                appendMissing();
            insideOptions = trimmed == optionsHeader;
            seenOptions = seenOptions || insideOptions;
            out << line;
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // A commented-out option stays as it is, because its key then begins with "#" and matches
        // no option name.
        if (insideOptions && equals > 0) {
            const QString key = trimmed.left(equals).trimmed();
            const auto option =
                std::find_if(options.cbegin(), options.cend(),
                             [&key](const Option &candidate) { return candidate.first == key; });
            if (option != options.cend()) {
                // TOML forbids a key twice in one table, so the first match is rewritten and later
                // ones vanish.
                if (!written.contains(key)) {
                    out << optionLine(*option);
                    written.insert(key);
                }
                continue;
            }
        }
        out << line;
    }
    if (insideOptions)
        appendMissing();

    if (!seenOptions) {
        if (!out.isEmpty() && !out.constLast().trimmed().isEmpty())
            out << QString();
        out << optionsHeader;
        for (const Option &option : options)
            out << optionLine(option);
    }

    QString result = out.join(QLatin1Char('\n'));
    if (!result.endsWith(QLatin1Char('\n')))
        result += QLatin1Char('\n');
    return result;
}

bool RemoteSupportConfig::configureRemoteSupportTool(const QList<Option> &options, QString *error)
{
    bool written = false;
    QString remembered;
    for (const QString &path : remoteSupportConfigPaths()) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            remember(remembered, QStringLiteral("cannot create ") + folder);
            continue;
        }
        QString current;
        QFile existing(path);
        if (existing.exists() && existing.open(QIODevice::ReadOnly | QIODevice::Text))
            current = QString::fromUtf8(existing.readAll());
        existing.close();

        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            remember(remembered, QStringLiteral("open failed: ") + file.errorString());
            continue;
        }
        file.write(setTomlOption(current, options).toUtf8());
        // Commit also fails when the write before it failed, so the write needs no check of its
        // own.
        if (file.commit())
            written = true;
        else
            remember(remembered, QStringLiteral("commit failed: ") + file.errorString());
    }
    // The first failure is reported, and only when no file was written; otherwise *error is left
    // untouched.
    if (!written && error)
        *error = remembered.isEmpty() ? QStringLiteral("unknown error") : remembered;
    return written;
}
