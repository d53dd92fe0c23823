#pragma once

#include <QString>

// The non-modal notices the screen controller shows on its own, each with an OK button on F12 that
// closes it. They have no parent window, so a program's end does not take them along. GUI thread.
namespace NYX::NoticeBoxes {

// The report of a program that ends over an error it cannot go on from ("programEndReport").
void showProgramEndReport(const QString &title, const QString &text);
// The notice of an update this system cannot install ("updateError"), on top of the other windows.
void showUpdateError();

} // namespace NYX::NoticeBoxes
