/*
 * Keeps two keyed tables, icons and shortcuts, and answers lookups from them by key, by text or by
 * key sequence. Document text is parsed into a DOM and then takes the same path as a ready
 * document, which sorts elements into the tables by tag. The methods that take documents or clear
 * the icons first move themselves to the object's thread; the lookups don't, so they must be
 * called there.
 */
#include "screen/config/commandtables.h"

#include "core/files/xmldocumentcache.h"
#include "core/log/functiontrace.h"
#include "core/text/peerxml.h"
#include "widgets/actions/keysequencetext.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QThread>

#include <functional>

namespace {

const QLatin1String iconTag("Icon");
const QLatin1String shortcutTag("Shortcut");
const QLatin1String builtInIcons(":/styles/nyx.4id");
const QLatin1String builtInShortcuts(":/styles/nyx.4sc");

// The icon name without a ".png" or ".svg" ending, compared ignoring case.
QString withoutImageSuffix(const QString &icon)
{
    if (icon.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
        icon.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        // Both endings are four characters long, so "Save.PNG" becomes "Save".
        return icon.chopped(4);
    }
    return icon;
}

} // namespace

CommandTables::CommandTables(QObject *parent)
    : QObject(parent)
{
}

QString CommandTables::builtInIconDocumentPath()
{
    return builtInIcons;
}

QString CommandTables::builtInShortcutDocumentPath()
{
    return builtInShortcuts;
}

void CommandTables::loadBuiltInDefaults()
{
    // Each table is checked separately, so a program that supplied only icons still gets the
    // built-in shortcuts.
    if (m_icons.isEmpty())
        parseXmlFile(loadXmlDocumentCached(builtInIcons));
    if (m_shortcuts.isEmpty())
        parseXmlFile(loadXmlDocumentCached(builtInShortcuts));
}

std::optional<CommandIcon> CommandTables::iconEntry(const QString &key) const
{
    if (const CommandIcon *entry = m_icons.find(key))
        return *entry;
    return std::nullopt;
}

QString CommandTables::shortcutForCommand(const QString &command) const
{
    const QString *shortcut = m_shortcuts.find(command);
    return shortcut ? *shortcut : QString();
}

bool CommandTables::hasShortcut(const QString &command) const
{
    return m_shortcuts.find(command) != nullptr;
}

QString CommandTables::iconForText(const QString &text) const
{
    const CommandIcon *entry = m_icons.find(text);
    // The exact key wins over one that differs in case; the slower scan in table order runs only
    // when it is missing.
    if (!entry) {
        for (const auto &[key, value] : m_icons.entries()) {
            if (key.compare(text, Qt::CaseInsensitive) == 0) {
                entry = &value;
                break;
            }
        }
    }
    if (!entry || entry->icon.isEmpty())
        return QString();
    const QString name = withoutImageSuffix(entry->icon);
    // For "open.png" this looks for ":pics/svg/open.svg" and answers "open.svg" if found,
    // otherwise "open.png" with its ending intact.
    if (QFile::exists(QStringLiteral(":pics/svg/%1.svg").arg(name)))
        return name + QLatin1String(".svg");
    return entry->icon;
}

QString CommandTables::commandForKeySequence(const QKeySequence &sequence) const
{
    // Without this check, an entry whose text gives an empty sequence would match.
    if (sequence.isEmpty())
        return QString();
    for (const auto &[command, keyText] : m_shortcuts.entries()) {
        if (keySequenceFromAcceleratorText(keyText) == sequence)
            return command;
    }
    return QString();
}

void CommandTables::parseXmlFile(const QDomDocument &document)
{
    // The lambda's copy of a QDomDocument shares the same tree, so a caller on another thread must
    // not change the document after handing it over.
    if (deferToOwnThread([this, document] { parseXmlFile(document); }))
        return;
    NYX::traceFunction("ScreenHandler", "parseXmlFile", "QDomDocument xmlFile");
    const QDomElement root = document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        // Comments and text between the elements are nodes too and convert to a null element.
        if (element.isNull())
            continue;
        const QString name = element.attribute(QStringLiteral("name"));
        const QString text = element.attribute(QStringLiteral("text"));
        const QString key = name.isEmpty() ? text : name;
        if (element.tagName() == iconTag)
            m_icons.insert(key, {text, element.attribute(QStringLiteral("icon"))});
        else if (element.tagName() == shortcutTag)
            m_shortcuts.insert(key, element.attribute(QStringLiteral("shortcut")));
    }
}

void CommandTables::parseXmlText(const QString &documentText)
{
    if (deferToOwnThread([this, documentText] { parseXmlText(documentText); }))
        return;
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!NYX::setPeerXmlContent(document, documentText, &message, &line, &column)) {
        qWarning().noquote() << QStringLiteral("Icon or shortcut document not read: %1 (line %2, column %3)")
                                    .arg(message)
                                    .arg(line)
                                    .arg(column);
        return;
    }
    // Already on the object's thread here, so this runs at once instead of being queued again.
    parseXmlFile(document);
}

void CommandTables::clearmenuCommands()
{
    if (deferToOwnThread([this] { clearmenuCommands(); }))
        return;
    NYX::traceFunction("ScreenHandler", "clearmenuCommands", "");
    // Shortcuts stay. A clear and a parse queued from one thread run in the order they were sent,
    // so new icons aren't wiped by an earlier clear.
    m_icons.clear();
}

// True means the call was queued and the caller must return at once. The queued run finds itself
// on the right thread, gets false and does the work; it needs that thread's event loop.
bool CommandTables::deferToOwnThread(const std::function<void()> &call)
{
    if (QThread::currentThread() == thread())
        return false;
    QMetaObject::invokeMethod(this, call, Qt::QueuedConnection);
    return true;
}
