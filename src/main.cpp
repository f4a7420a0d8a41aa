#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vellis");
    QCoreApplication::setApplicationName("Vellis");
    QMainWindow window;
    window.setWindowTitle("Vellis");
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
