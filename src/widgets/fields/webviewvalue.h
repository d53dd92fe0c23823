#pragma once

#include <QString>
#include <QUrl>

// How a server value of a "Browser" field becomes an address.
struct WebViewValue
{
    QUrl url;                   // the address to load; empty when the value was refused
    bool refused = false;       // the value named a local file outside the exchange folder
    bool googleApiPage = false; // the value names the "nyx_google_api" page
};

// A value whose part before the first "?" is the bare name of a file in the exchange folder loads that
// file (with the rest of the value as query); a "file:" address, an absolute path and a path with ".."
// are refused; anything else is an address of its own, read tolerantly.
WebViewValue resolveWebViewValue(const QString &value);
