#pragma once

class QNetworkAccessManager;

namespace NYX {

// The process's one network access manager for posts to the maker's endpoints (incidents, contact notices,
// usage statistics). Created on first use, which must be on the GUI thread; it lives there for the rest of
// the process.
QNetworkAccessManager *intakeNetworkManager();

} // namespace NYX
