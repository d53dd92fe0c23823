#pragma once

#include <QString>

// The path of the built-in style document that every new window starts with.
inline constexpr char defaultStyleDocumentPath[] = ":/styles/default_nyx4.4st";

// The style sheet of the built-in style document for the theme in force. Each theme's text is built
// once, on first use in that theme, and kept for the rest of the process. GUI thread only.
QString defaultStyleSheet();
