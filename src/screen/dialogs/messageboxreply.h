#pragma once

#include <QString>

// The answer of a WINQUESTION box to the program: <TRIGGERED ID="answer" ENVELOPEID="id"/>, one line.
QString messageBoxReply(const QString &answer, int programId);
