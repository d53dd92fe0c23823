/*
 * Runs the test suites one after another under a single application object and returns the sum of
 * their failures, so 0 means that all passed.
 */
#include "dispatchtests.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("NYX5-dispatch"));
    int failures = 0;
    for (const auto run : dispatchTestSuites) {
        failures += run(argc, argv);
    }
    return failures;
}
