#pragma once

#include <QString>

class FglForm;

// The customer logo a program names for its window ("ui.form.setattributes" logo). The server names a
// file that it has put into the client's temporary folder under its own name; the form's header shows
// it, and the window that holds the form (hosting window or module container) is told. Diagnostics go to
// mdi.log and standard error. GUI thread.
namespace NYX::FormLogo {

// The file name the logo is looked up by: the text after the last "/", the whole path without one.
QString logoName(const QString &path);
// Where the logo is looked up: the temporary folder and the logo name.
QString lookupPath(const QString &path);

// Keeps the path as the form's customer logo, shows the file in the form's header when it loads (a file
// that does not keeps the current image) and walks up to the window holding the form to hand it on.
void setLogo(FglForm *form, const QString &path);

} // namespace NYX::FormLogo
