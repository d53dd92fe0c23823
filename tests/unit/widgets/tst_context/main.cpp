#include <QApplication>
#include <QTest>

#include <memory>

std::unique_ptr<QObject> createContextTest();
std::unique_ptr<QObject> createResponseTest();

// The dialog context and the reply builder share their fakes; both test classes run in this executable.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += QTest::qExec(createContextTest().get(), argc, argv);
    failures += QTest::qExec(createResponseTest().get(), argc, argv);
    return failures;
}
