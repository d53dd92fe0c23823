#pragma once

#include "protocol/dispatch/frontcallfamily.h"

#include <QString>

// The frontcalls on files of the exchange folder and on the user's office choices: the clipboard, the
// template and office-program settings, file hashes, client-side file names, the program that opens a
// file type and the save and open dialogs. (Filling and checking report templates belongs to the report
// engine's family.)
class DocumentFrontcalls : public FrontcallFamily
{
public:
    void registerFunctions(FrontcallRegistry &registry) override;

    // "ui.nyx.md5hashfile": the digest of settings.ini for "settings.ini", of a file of the exchange
    // folder for any other name (which must stay inside it); "-1" when such a file cannot be read, "0" for
    // everything else.
    static QString md5Answer(const QString &name);
    // "ui.nyx.getstdtableprog" and "ui.nyx.getstdocumentprog": the stored choice; 1 is stored and
    // answered while none is.
    static int officeProgram(const QString &key);
    // "ui.nyx.ignoreofficeversion": "1" while the template choice of the kind is not stored, else the
    // stored text; empty for a kind other than "ods" and "odt" (no value).
    static QString templateChoice(const QString &kind);
};
