#pragma once

#include <QString>

// Replies leave the client as one line each. A reply document that a widget serialised with indentation
// is written again without any: only text content keeps its line breaks, written as "&#x0A;".
// A text that is not a well-formed document comes back unchanged except for its line breaks.
QString oneLineReply(const QString &reply);
