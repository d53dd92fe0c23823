#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KORVEL"));
    QApplication::setApplicationName(QStringLiteral("NYX - Korvel Desktop Client"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("NYX5"));
    window.show();
    return app.exec();
}
