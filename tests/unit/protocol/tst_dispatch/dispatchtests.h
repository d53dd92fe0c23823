#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The suites of this executable; each runs one QtTest class and answers its number of failures.
int runDispatchCommandTests(int argc, char *argv[]);
int runFileTransferTests(int argc, char *argv[]);
int runProgramStopTests(int argc, char *argv[]);
int runFrontcallTests(int argc, char *argv[]);
int runDispatchTcpTests(int argc, char *argv[]);
int runActionFrontcallTests(int argc, char *argv[]);
int runDesktopFrontcallTests(int argc, char *argv[]);

using DispatchTestSuite = int (*)(int, char *[]);
inline constexpr DispatchTestSuite dispatchTestSuites[] = {runDispatchCommandTests, runFileTransferTests,
                                                           runProgramStopTests, runFrontcallTests,
                                                           runDispatchTcpTests, runActionFrontcallTests,
                                                           runDesktopFrontcallTests};

// Helpers shared by the suites.
namespace DispatchTest {
// A fresh working folder below the home folder (outside the exchange folder), made current.
QString enterFreshWorkingFolder(const QString &name);
void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
QString base64(const QByteArray &bytes);
// The values of a frontcall reply; one marker value "<broken>" for anything but one TRIGGERED line with
// ID -123 that holds one SVS of SV elements.
QStringList replyValues(const QString &reply);
// A FRONTCALL of the module INTERNAL with its parameters, each in a P element.
QString internalFrontcall(const QString &name, int expect, const QStringList &parameters = {});
} // namespace DispatchTest
