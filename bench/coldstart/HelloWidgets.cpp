// The yardstick of the cold-start benchmark: a Qt Widgets program that does nothing but show a
// window of the program's size with one line of text.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Hello"));
    window.setCentralWidget(new QLabel(QStringLiteral("Hello, world")));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
