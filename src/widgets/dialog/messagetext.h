#pragma once

#include <QString>

// The rich text that shows a MESSAGE or ERROR text of the program literally: every character that
// means something in HTML is escaped ("<", ">", "&", quotes), every line break becomes "<br/>", and
// surrounding white space goes. Status-line and toast texts of the screen controller pass through it.
QString messageTextToHtml(const QString &text);
