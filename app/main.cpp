#include <QApplication>
#include <QMainWindow>
#include <QStringList>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmet"));
    QApplication::setOrganizationName(QStringLiteral("Glimmet"));
    QApplication::setApplicationVersion(QStringLiteral(GLIMMET_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Glimmet"));
    window.resize(1400, 900);
    window.show();
    return app.exec();
}
