#pragma once

#include "screen/config/orderedtextmap.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDomDocument;

// One entry of the command-icon table: the menu or button text and its icon file name.
struct CommandIcon
{
    QString text;
    QString icon;
};

// The command-icon and shortcut tables of one program, filled from its icon (".4id") and shortcut
// (".4sc") documents, else from the built-in ones. A key is an entry's name, or its text when the name
// is empty; a later entry with the same key replaces the earlier one. The tables live on the thread of
// this object (the GUI thread); a document handed over from another thread is queued to it, so the
// tables are only ever read and written there.
class CommandTables : public QObject
{
    Q_OBJECT

public:
    explicit CommandTables(QObject *parent = nullptr);

    // The built-in documents that fill a table that is still empty when a window is created.
    static QString builtInIconDocumentPath();
    static QString builtInShortcutDocumentPath();

    // Fills the icon table from ":/styles/nyx.4id" when it is empty and the shortcut table from
    // ":/styles/nyx.4sc" when that is empty.
    void loadBuiltInDefaults();

    bool isIconTableEmpty() const { return m_icons.isEmpty(); }
    bool isShortcutTableEmpty() const { return m_shortcuts.isEmpty(); }
    qsizetype iconCount() const { return m_icons.size(); }
    qsizetype shortcutCount() const { return m_shortcuts.size(); }

    // The entry stored under the key (exact), if any.
    std::optional<CommandIcon> iconEntry(const QString &key) const;
    // The key text stored under the command (exact), empty when there is none.
    QString shortcutForCommand(const QString &command) const;
    bool hasShortcut(const QString &command) const;

    // The icon file for a menu or button text: the entry of that key, else of the first key equal to it
    // ignoring case; its icon as "<name>.svg" when the SVG resource of that name exists, else as stored.
    // Empty when no entry or no icon is found.
    QString iconForText(const QString &text) const;

    // The first command, in table order, whose shortcut ("-" read as "+") is the sequence; empty when
    // none is.
    QString commandForKeySequence(const QKeySequence &sequence) const;

public Q_SLOTS:
    // Reads Icon and Shortcut elements (children of the document element, case-sensitive tags) into the
    // tables, in document order.
    void parseXmlFile(const QDomDocument &document);
    // The same for the document's text, parsed here; a text that does not parse is logged and changes
    // nothing.
    void parseXmlText(const QString &documentText);
    // Empties the command-icon table (before a new icon document is read).
    void clearmenuCommands();

private:
    bool deferToOwnThread(const std::function<void()> &call);

    OrderedTextMap<CommandIcon> m_icons;
    OrderedTextMap<QString> m_shortcuts;
};
