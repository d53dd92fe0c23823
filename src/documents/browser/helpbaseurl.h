#pragma once

#include <QString>

#include <functional>

// The base address of the help service ("http://127.0.0.1:<port>", empty while there is none): the
// browser styles its pages like local ones. The help chat's client installs where it reads the address
// from at start-up; until then it reads as empty. GUI thread.
namespace NYX::HelpBaseUrl {

QString current();
void setSource(std::function<QString()> source);

} // namespace NYX::HelpBaseUrl
