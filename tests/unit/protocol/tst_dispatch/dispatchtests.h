#pragma once

#include <QByteArray>
#include <QString>

// The suites of this executable; each runs one QtTest class and answers its number of failures.
int runDispatchCommandTests(int argc, char *argv[]);
int runFileTransferTests(int argc, char *argv[]);
int runProgramStopTests(int argc, char *argv[]);
int runFrontcallTests(int argc, char *argv[]);
int runDispatchTcpTests(int argc, char *argv[]);

using DispatchTestSuite = int (*)(int, char *[]);
inline constexpr DispatchTestSuite dispatchTestSuites[] = {runDispatchCommandTests, runFileTransferTests,
                                                           runProgramStopTests, runFrontcallTests,
                                                           runDispatchTcpTests};

// Helpers shared by the suites.
namespace DispatchTest {
// A fresh working folder below the home folder (outside the exchange folder), made current.
QString enterFreshWorkingFolder(const QString &name);
void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
QString base64(const QByteArray &bytes);
} // namespace DispatchTest
