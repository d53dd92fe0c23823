// The screen-array table tests: one executable, one QtTest object per concern.

#include <QApplication>
#include <QTest>

int runTableModelTests(int argc, char **argv);
int runTableViewTests(int argc, char **argv);
int runTableCursorTests(int argc, char **argv);
int runTableDelegateTests(int argc, char **argv);
int runTableServicesTests(int argc, char **argv);

int main(int argc, char **argv)
{
    // The trace switches are read once per process; the tests read their lines.
    qputenv("NYX_KEYTRACE", "1");
    qputenv("NYX_CURSORTRACE", "1");
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    int failed = 0;
    failed += runTableModelTests(argc, argv);
    failed += runTableViewTests(argc, argv);
    failed += runTableCursorTests(argc, argv);
    failed += runTableDelegateTests(argc, argv);
    failed += runTableServicesTests(argc, argv);
    return failed == 0 ? 0 : 1;
}
