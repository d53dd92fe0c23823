#pragma once

#include <QString>

class FormActions;
class QDomDocument;
class QWidget;

// The icon (".4id") and shortcut (".4sc") documents that a program hands for its current window, read
// into that window's action definitions. The documents come as text and are parsed here, on the GUI
// thread; a text that does not parse is logged and read as far as the parser got.

// The document of the text; kind names the document in the log line of a text that does not parse.
QDomDocument parseDefinitionText(const QString &documentText, const char *kind);

// An icon document starts a new definitions object of the form (the earlier one is no longer used).
void readIconDocument(QWidget *form, FormActions &formActions, const QString &documentText);

// A shortcut document is added to the form's definitions (created when the form has none yet).
void readShortcutDocument(FormActions &formActions, const QString &documentText);
