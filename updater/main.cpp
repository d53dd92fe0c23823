#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));
    QTextStream(stderr) << "update: nothing to do\n";
    return 0;
}
